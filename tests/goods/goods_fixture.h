#pragma once
// A store database of the test's own behind the services' store_db, toasts
// that do not wait, a scripted message box and a window opener that never
// blocks.

#include "database.h"
#include "goods_tables.h"
#include "sql_quote.h"
#include "test_database.h"
#include "test_services.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kasvel::test {

// What the goods windows say when an action needs a chosen product.
inline constexpr const char* kChooseGoods = "请选择一个商品后再操作！";

class GoodsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(store_db.get());
  }

  // Inserts a goods row through the admin connection; returns its id.
  std::string add_goods(const std::string& barcode, const std::string& name,
                        const std::string& stock = "10", const std::string& status = "启用") {
    tdb.exec("insert into spzj set tm2=" + sql_text(barcode) + ", pm2=" + sql_text(name) +
             ", jhl2=" + sql_text(stock) + ", jhj2='3', xsj2='5', hyj2='4.5', spzt2=" +
             sql_text(status) + ", jsjf2='启用', yxdz2='启用', fl2='饮料', ghs2='可乐公司'");
    return tdb.scalar("select max(spzjid2) from spzj");
  }
  std::string count(const std::string& table, const std::string& where = "1") {
    return tdb.scalar("select count(*) from " + table + " where " + where);
  }
  static QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
  }

  TestDatabase tdb;
  TestServices tsv{tdb};
  RecordingToast& toast = tsv.toast;
  Services& services = tsv.services;
  ScriptedMessageBox& box = tsv.messages;
  RecordingOpener& opener = tsv.opener;
  DbSlot& store_db = tsv.databases.store_db;
};

// The named child control of a window.
template <typename T = QWidget>
T* control(const QWidget& window, const char* name) {
  T* w = window.findChild<T*>(name);
  EXPECT_TRUE(w) << name;
  return w;
}

// The texts of the first `columns` columns of every row of a view's model.
inline std::vector<std::vector<std::string>> list_rows(const QAbstractItemView& view, int columns) {
  const QAbstractItemModel* model = view.model();
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < model->rowCount(); ++i) {
    std::vector<std::string> row;
    for (int k = 0; k < columns; ++k) row.push_back(model->index(i, k).data().toString().toStdString());
    rows.push_back(row);
  }
  return rows;
}

// The texts of the first `columns` columns of every top-level row of a list.
inline std::vector<std::vector<std::string>> list_rows(const QTreeWidget& list, int columns) {
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    std::vector<std::string> row;
    for (int k = 0; k < columns; ++k) row.push_back(list.topLevelItem(i)->text(k).toStdString());
    rows.push_back(row);
  }
  return rows;
}

inline QString text_of(const QWidget& window, const char* name) {
  if (auto* edit = window.findChild<QLineEdit*>(name)) return edit->text();
  if (auto* combo = window.findChild<QComboBox*>(name)) return combo->currentText();
  ADD_FAILURE() << "no box " << name;
  return {};
}

}  // namespace kasvel::test
