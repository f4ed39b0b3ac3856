#pragma once
// The consignee and customs data of a web user (consignee, identity-card
// number, phone, province, city, district, street address), stored as a new
// ecs_user_address row of the user the order names. Two windows share the
// form: RegisterConsigneeWindow after a registration, whose window it
// closes too once the data are stored, and LoginConsigneeWindow after a
// login whose user has no address yet. Both are opened from that window
// (a WebUserStep) and work on its order.
//
// Each region list keeps the region's id with its item, so a city or
// district name that several regions share still gives the one chosen; the
// id labels under the lists only show it.

#include "web_user_step.h"
#include "web_users.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;

namespace kasvel {

class TextBox;
struct Services;

class ConsigneeWindow : public QDialog {
  Q_OBJECT

 protected:
  ConsigneeWindow(Services& services, WebUserStep& step, const char* object_name);

  // The step this window was opened from, told when the data were stored.
  WebUserStep& step() { return m_step; }

 private:
  // After the data were stored, before the window closes.
  virtual void after_consignee_stored() = 0;

  void fill_consignee_window();
  void choose_consignee_province(int index);
  void choose_consignee_city(int index);
  void choose_consignee_district(int index);
  void submit_consignee_data();
  // The combo's items are replaced by `regions`, none chosen.
  void show_regions(QComboBox& list, const Regions& regions);
  // The same with the regions `read` reads on the shop connection, waited
  // for serving the windows; a read that failed is told and leaves the list
  // as it is.
  void show_read_regions(QComboBox& list, const std::function<Regions(const DbHandle&)>& read);
  void lay_out_region_lists();
  // The labels under the lists show the region ids chosen.
  void show_region_ids();

  Services& m_services;
  WebUserStep& m_step;
  std::optional<WebUser> m_user;
  QLabel* m_user_id = nullptr;
  QLabel* m_email = nullptr;
  TextBox* m_consignee = nullptr;
  TextBox* m_shenfen = nullptr;
  TextBox* m_tel = nullptr;
  TextBox* m_address = nullptr;
  QLabel* m_region_captions[3] = {};  // "省：", "市：", "区："
  QComboBox* m_province = nullptr;
  QComboBox* m_city = nullptr;
  QComboBox* m_district = nullptr;
  QLabel* m_province_id = nullptr;
  QLabel* m_city_id = nullptr;
  QLabel* m_district_id = nullptr;
};

// After a registration: the registration is finished once the data are
// stored.
class RegisterConsigneeWindow : public ConsigneeWindow {
  Q_OBJECT

 public:
  RegisterConsigneeWindow(Services& services, WebUserStep& step);

 private:
  void after_consignee_stored() override;
};

// After a login: only this window closes.
class LoginConsigneeWindow : public ConsigneeWindow {
  Q_OBJECT

 public:
  LoginConsigneeWindow(Services& services, WebUserStep& step);

 private:
  void after_consignee_stored() override {}
};

}  // namespace kasvel
