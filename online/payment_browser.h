#pragma once
// The embedded browser of the web payment pages, as the page windows use it:
// load an address, tell when the browser reached an address and when a
// document finished loading, fill a form of the shown document and press its
// button, and hand over the shown document's text. The program's browser is
// a real engine (browser/web_payment_browser), a library of its own that only
// the program and the online tests link; the page windows make it as the
// panel kPaymentBrowserPanel of the window registry, so nothing else that
// opens windows by name carries the engine.

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kasvel {

inline constexpr std::string_view kPaymentBrowserPanel = "PaymentBrowser";

class ShopSettings;
class WindowRegistry;

// Whether the shop pays cross-border orders on its web pages: an address
// of a page is set, and the shop's own QR pictures are not used instead.
bool web_payment_pages_used(const ShopSettings& settings);

// Before the application object is made: the engine shares OpenGL contexts
// between its views, and as root (where the engine's sandbox cannot start)
// or on the offscreen platform it runs without its sandbox. Sharing OpenGL
// contexts loads the graphics driver while the program starts (about a
// hundred milliseconds without a graphics card), so the program asks for
// it only where the shop uses the pages.
void prepare_web_payment_browser();

// Registers the real browser as the panel the page windows make: none
// unless the engine was prepared. The engine's library is opened the first
// time a page is shown, not when the program starts: it is large, and most
// sales never show a page.
void register_web_payment_browser(WindowRegistry& windows, bool prepared = true);

// Whether a page window can show its page in this run of the program (a
// browser is registered); what the cashier is told when it cannot.
bool web_payment_pages_can_open(const WindowRegistry& windows);
std::string payment_page_needs_restart_text();

// The two web payment pages, by the payment kind that shows them.
enum class WebPaymentPage { Alipay, Wechat };

// The page's address: [shop] "Alipay to pay" or "WeChat payment address".
std::string web_payment_page_address(const ShopSettings& settings, WebPaymentPage page);

// Why `page` cannot be shown in this run, as the cashier is told; none when
// it can. A page without an address would open blank, and an order stored
// for it could not be paid: the setting missing is named as the settings
// window captions it (with the restart as well when the program started
// without a browser). A page whose address is set but for which no browser
// was prepared needs the restart only.
std::optional<std::string> web_payment_page_unavailable(const ShopSettings& settings,
                                                        const WindowRegistry& windows,
                                                        WebPaymentPage page);

// What a page window puts into its start page: each input (by its name, id
// or title) gets a value, then the button (by its name, id or title) is
// pressed. Inputs and a button the document lacks are skipped.
struct PageForm {
  std::vector<std::pair<QString, QString>> inputs;
  QString button;
};

class PaymentBrowser : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;
  ~PaymentBrowser() override;

  virtual void load(const QUrl& address) = 0;
  // The address of the document the browser holds.
  virtual QUrl address() const = 0;
  // Fills the first text, password or file input of the shown document
  // whose name, id or title is each input's name, in order, then clicks the
  // first input, else the first button, of type button, submit or reset
  // named by the button text.
  virtual void fill_form(const PageForm& form) = 0;
  // The text of the shown document, handed to `done` on the window thread
  // once the browser has it (not at all when the browser goes away first).
  virtual void read_text(std::function<void(const QString& text)> done) = 0;

 signals:
  // The browser reached an address (a new document is on its way).
  void address_changed(const QUrl& address);
  // A document finished loading; `ok` is false when it failed to load.
  void loaded(bool ok);
};

}  // namespace kasvel
