#pragma once
// The payment pages' browser over Qt WebEngine (Chromium). A library apart
// from the online windows: only the program and the online tests link the
// engine, which is large and must be set up before the application object.

#include "payment_browser.h"

class QWebEngineView;

namespace kasvel {

class WindowRegistry;

// Before the application object is made: the engine shares OpenGL contexts
// between its views, and as root (where the engine's sandbox cannot start)
// or on the offscreen platform it runs without its sandbox.
void prepare_web_payment_browser();

// Registers the browser as the panel the page windows make.
void register_web_payment_browser(WindowRegistry& windows);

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
