#include "payment_browser.h"

#include "payment_pages.h"

#include "shop_settings.h"
#include "window_registry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

#include <cstdlib>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

namespace kasvel {

// Out of line: the class's tables live in the online library, where the
// windows and every browser find them.
PaymentBrowser::~PaymentBrowser() = default;

bool web_payment_pages_used(const ShopSettings& settings) {
  return !settings.offline_qr_payment_on() &&
         (!settings.alipay_page().empty() || !settings.wechat_page().empty());
}

void prepare_web_payment_browser() {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (::geteuid() == 0 || (platform && std::string_view(platform) == "offscreen"))
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
}

namespace {

using MakeBrowser = PaymentBrowser* (*)(QWidget* parent);

// The engine's library lies beside this one (the build tree's online/, an
// installation's lib/); opened once, kept open.
MakeBrowser browser_maker() {
  static const MakeBrowser maker = [] () -> MakeBrowser {
    Dl_info self{};
    if (!::dladdr(reinterpret_cast<void*>(&prepare_web_payment_browser), &self) || !self.dli_fname)
      return nullptr;
    const QString dir = QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath();
    static QLibrary library(dir + "/libkasvel_online_browser.so");
    library.setLoadHints(QLibrary::ExportExternalSymbolsHint);
    return reinterpret_cast<MakeBrowser>(library.resolve("kasvel_make_web_payment_browser"));
  }();
  return maker;
}

}  // namespace

void register_web_payment_browser(WindowRegistry& windows, bool prepared) {
  // Unprepared, no page can be shown in this run: no browser is registered,
  // so that an order can tell before it is stored.
  if (!prepared) return;
  windows.add_panel(std::string(kPaymentBrowserPanel), [](QWidget& host) -> QWidget* {
    const MakeBrowser make = browser_maker();
    return make ? make(&host) : nullptr;
  });
}

bool web_payment_pages_can_open(const WindowRegistry& windows) {
  return windows.has_panel(kPaymentBrowserPanel);
}

std::string payment_page_needs_restart_text() {
  return "网页支付页面无法打开：请在设置中填写支付页面地址后重新启动程序，或改用跨境本地付款。";
}

std::string web_payment_page_address(const ShopSettings& settings, WebPaymentPage page) {
  return page == WebPaymentPage::Alipay ? settings.alipay_page() : settings.wechat_page();
}

std::optional<std::string> web_payment_page_unavailable(const ShopSettings& settings,
                                                        const WindowRegistry& windows,
                                                        WebPaymentPage page) {
  const bool browser = web_payment_pages_can_open(windows);
  // Blanks alone name no page: the browser would show an empty one.
  if (payment_page_address(QString::fromStdString(web_payment_page_address(settings, page)))
          .isEmpty()) {
    const char* setting = page == WebPaymentPage::Alipay ? "跨境支付宝支付地址" : "跨境微信支付地址";
    return std::string("网页支付页面无法打开：请在设置的“跨境设置”中填写“") + setting + "”" +
           (browser ? "" : "后重新启动程序") + "，或改用跨境本地付款。";
  }
  if (!browser) return payment_page_needs_restart_text();
  return std::nullopt;
}

}  // namespace kasvel
