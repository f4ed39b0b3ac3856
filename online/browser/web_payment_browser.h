#pragma once
// The payment pages' browser over Qt WebEngine (Chromium). A library apart
// from the online windows, opened by the program the first time a page is
// shown (register_web_payment_browser): the engine is large, and must be set
// up before the application object (prepare_web_payment_browser).

#include "payment_browser.h"

class QWebEngineView;

namespace kasvel {

class WebPaymentBrowser : public PaymentBrowser {
  Q_OBJECT

 public:
  explicit WebPaymentBrowser(QWidget* parent);

  void load(const QUrl& address) override;
  QUrl address() const override;
  void fill_form(const PageForm& form) override;
  void read_text(std::function<void(const QString& text)> done) override;

 private:
  QWebEngineView* m_view;
};

// The script that fills a form in the shown document: the form's texts go
// in as a JSON value, never spliced into the script's own text.
QString page_form_script(const PageForm& form);

}  // namespace kasvel

// What the program looks up in the library once it is opened.
extern "C" kasvel::PaymentBrowser* kasvel_make_web_payment_browser(QWidget* parent);
