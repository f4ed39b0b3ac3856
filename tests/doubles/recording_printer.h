#pragma once
// A printer that records every document instead of printing it: the texts
// with their positions, the pictures with their rectangles, and the page
// breaks.

#include "printer.h"

#include <QImage>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kasvel::test {

class RecordingPrinter : public Printer {
 public:
  struct Item {
    enum class Kind { Text, Picture, NewPage };
    Kind kind = Kind::Text;
    int page = 1;  // the page the item is on, from 1
    double x = 0;
    double y = 0;
    double width = 0;   // pictures
    double height = 0;  // pictures
    std::string text;   // texts
    QImage picture;     // pictures
    PrintFont font;     // texts
  };

  struct Job {
    PrintRequest request;  // as the program asked
    std::string printer;   // where the document went
    std::vector<Item> items;
    int pages = 1;
    bool finished = false;

    // The texts in the order they were drawn.
    std::vector<std::string> texts() const {
      std::vector<std::string> out;
      for (const Item& item : items)
        if (item.kind == Item::Kind::Text) out.push_back(item.text);
      return out;
    }
    std::vector<Item> of_kind(Item::Kind kind) const {
      std::vector<Item> out;
      std::copy_if(items.begin(), items.end(), std::back_inserter(out),
                   [kind](const Item& item) { return item.kind == kind; });
      return out;
    }
    std::vector<Item> text_items() const { return of_kind(Item::Kind::Text); }
    std::vector<Item> pictures() const { return of_kind(Item::Kind::Picture); }
  };

  // The printers the "system" knows and its default printer.
  std::vector<std::string> installed = {"TicketPrinter", "LabelPrinter"};
  std::string system_default = "LabelPrinter";
  // What the print dialog answers: the printer picked, or nothing for
  // cancel.
  std::optional<std::string> dialog_choice;
  int dialogs_shown = 0;
  // Every document's page and metrics, in tenths of a millimetre.
  double page_width = 2100;
  double page_height = 2970;
  double line_height = 40;
  double pixel = 1;

  std::vector<Job> jobs;

  std::vector<std::string> printer_names() override { return installed; }
  bool has_printer(const std::string& name) override {
    return std::find(installed.begin(), installed.end(), name) != installed.end();
  }
  std::string system_default_printer() override { return system_default; }

  std::unique_ptr<PrintDocument> start_document(const PrintRequest& request) override {
    std::string target = request.printer;
    if (request.show_dialog) {
      ++dialogs_shown;
      if (!dialog_choice) return nullptr;
      target = *dialog_choice;
    }
    if (!has_printer(target)) return nullptr;
    jobs.push_back({request, target, {}, 1, false});
    return std::make_unique<Document>(*this, jobs.size() - 1);
  }

 private:
  class Document : public PrintDocument {
   public:
    Document(RecordingPrinter& owner, std::size_t index) : m_owner(owner), m_index(index) {}
    ~Document() override { finish(); }

    std::string printer_name() const override { return job().printer; }
    double printable_width() const override { return m_owner.page_width; }
    double printable_height() const override { return m_owner.page_height; }
    double device_pixel() const override { return m_owner.pixel; }
    void set_font(const PrintFont& font) override { m_font = font; }
    double line_height() override { return m_owner.line_height; }

    void draw_text(double x, double y, const std::string& text) override {
      Item item;
      item.kind = Item::Kind::Text;
      item.page = job().pages;
      item.x = x;
      item.y = y;
      item.text = text;
      item.font = m_font;
      job().items.push_back(item);
    }
    void draw_picture(const QImage& picture, double x, double y, double width,
                      double height) override {
      Item item;
      item.kind = Item::Kind::Picture;
      item.page = job().pages;
      item.x = x;
      item.y = y;
      item.width = width;
      item.height = height;
      item.picture = picture;
      job().items.push_back(item);
    }
    void new_page() override {
      ++job().pages;
      Item item;
      item.kind = Item::Kind::NewPage;
      item.page = job().pages;
      job().items.push_back(item);
    }
    bool finish() override {
      job().finished = true;
      return true;
    }

   private:
    Job& job() const { return m_owner.jobs[m_index]; }
    RecordingPrinter& m_owner;
    std::size_t m_index;
    PrintFont m_font;
  };
};

}  // namespace kasvel::test
