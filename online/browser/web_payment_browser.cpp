#include "web_payment_browser.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace kasvel {
namespace {

// Fills and presses as the shop's pages expect: an input counts when its
// type is text, password or file and its name, id or title is the one
// asked for; the button is the first input, else the first button element,
// of type button, submit or reset so named. A file input refuses a value
// (the browser throws): it stays empty.
constexpr const char* kFillFunction = R"js(
(function (form) {
  function named(element, key) {
    return element.name === key || element.id === key || element.title === key;
  }
  function first(elements, types, key) {
    for (var i = 0; i < elements.length; ++i)
      if (types.indexOf(elements[i].type) >= 0 && named(elements[i], key)) return elements[i];
    return null;
  }
  if (!document.body) return false;
  var inputs = document.body.getElementsByTagName('input');
  form.inputs.forEach(function (input) {
    var box = first(inputs, ['text', 'password', 'file'], input[0]);
    if (box) { try { box.value = input[1]; } catch (e) {} }
  });
  var buttonTypes = ['button', 'submit', 'reset'];
  var button = first(document.getElementsByTagName('input'), buttonTypes, form.button) ||
               first(document.getElementsByTagName('button'), buttonTypes, form.button);
  if (button) button.click();
  return true;
})
)js";

}  // namespace

WebPaymentBrowser::WebPaymentBrowser(QWidget* parent)
    : PaymentBrowser(parent), m_view(new QWebEngineView(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_view);
  connect(m_view, &QWebEngineView::urlChanged, this, &PaymentBrowser::address_changed);
  connect(m_view, &QWebEngineView::loadFinished, this, &PaymentBrowser::loaded);
}

void WebPaymentBrowser::load(const QUrl& address) { m_view->load(address); }

QUrl WebPaymentBrowser::address() const { return m_view->url(); }

void WebPaymentBrowser::fill_form(const PageForm& form) {
  // In a world of its own: the page's scripts cannot change what ours call.
  m_view->page()->runJavaScript(page_form_script(form), QWebEngineScript::ApplicationWorld);
}

void WebPaymentBrowser::read_text(std::function<void(const QString& text)> done) {
  m_view->page()->toPlainText(done);
}

QString page_form_script(const PageForm& form) {
  QJsonArray inputs;
  for (const auto& [name, value] : form.inputs) inputs.append(QJsonArray{name, value});
  const QJsonObject values{{"inputs", inputs}, {"button", form.button}};
  return QString(kFillFunction).trimmed() + "(" +
         QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)) + ");";
}

}  // namespace kasvel

extern "C" kasvel::PaymentBrowser* kasvel_make_web_payment_browser(QWidget* parent) {
  return new kasvel::WebPaymentBrowser(parent);
}
