/*
 * AboutWindow lays out its fixed labels first and fills the changing ones afterwards. The
 * constructor builds every control, then fill_about_window sets the program version, the QR
 * picture, the shop's logo, the description headed by the shop name, and the account line. The
 * style sheet picks labels by their object names. A dark gradient column on the left carries the
 * white maker and version texts.
 */
#include "about_window.h"

#include "event_pump.h"
#include "qr_image.h"
#include "qt_text.h"
#include "run_directory.h"
#include "services.h"
#include "shop_settings.h"
#include "version.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace kasvel {
namespace {

// Rules are keyed by the object names make_label gives, so renaming a label drops its style.
constexpr const char* kStyle = R"(
QDialog { background: #ffffff; }
QLabel { color: #333333; font-size: 13px; }
#透明标签5 { color: #ffffff; font-size: 12px; }
#透明标签1, #透明标签2 { color: #ffffff; font-size: 14px; font-weight: bold; }
#透明标签3 { font-size: 14px; }
#透明标签6 { color: #1f4e79; font-size: 14px; }
#透明标签7 { font-size: 12px; color: #666666; }
)";

// The maker's data, one entry a line with an empty line between.
constexpr const char* kMakerData =
    "开发者：kasvel 开发组\n\n"
    "技术支持：kasvel 客服中心\n\n"
    "开发环境：C++ / Qt 6\n\n"
    "运行环境：Linux（Debian 12）\n\n"
    "联系邮箱：support@kasvel.example\n\n"
    "客服电话：400-800-2132\n\n"
    "客服QQ：800021320";

constexpr const char* kDescription =
    "]是一款专为实体店铺打造的收银管理软件：数据存储量大，操作流畅，"
    "触摸屏与非触摸屏都能使用，三步即可上手；只需一台电脑、一台58mm小票打印机"
    "和一把二维码扫描枪即可开店收银。软件具备常见收银软件的全部功能，并根据广大"
    "用户的建议不断改进，支持线下与线上同时销售。\n\n\n"
    "感谢您的使用！如有任何问题，请联系左侧的客服人员。";

QLabel* make_label(const char* name, const QString& text, QWidget* parent, QRect place) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromUtf8(name));
  label->setGeometry(place);
  // Translucent labels let the left column's gradient show through behind the white texts.
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}

QPixmap left_column_picture(int width, int height) {
  QPixmap picture(width, height);
  QPainter p(&picture);
  // The shade runs from top to bottom, with the lighter blue at the top.
  QLinearGradient shade(0, 0, 0, height);
  shade.setColorAt(0, QColor(0x1d, 0x5f, 0xb4));
  shade.setColorAt(1, QColor(0x12, 0x3c, 0x73));
  p.fillRect(picture.rect(), shade);
  return picture;
}

}  // namespace

AboutWindow::AboutWindow(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services) {
  setObjectName("AboutWindow");
  setWindowTitle("关于");
  setFixedSize(704, 378);
  setStyleSheet(kStyle);
  create_controls();
  fill_about_window();
}

void AboutWindow::create_controls() {
  // The gradient picture fills the whole 240 by 378 left column, under every label placed left of
  // x 240.
  make_label("图片框1", {}, this, {0, 0, 240, 378})->setPixmap(left_column_picture(240, 378));
  m_logo = make_label("图片框3", {}, this, {40, 8, 160, 50});
  m_logo->setAlignment(Qt::AlignCenter);
  QLabel* maker = make_label("透明标签5", kMakerData, this, {16, 72, 216, 192});
  maker->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  make_label("透明标签1", "产品版本：2.0", this, {24, 272, 208, 32});
  m_version = make_label("透明标签2", {}, this, {24, 304, 211, 32});
  m_description = make_label("透明标签3", {}, this, {248, 8, 440, 240});
  m_description->setWordWrap(true);
  m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_account = make_label("透明标签6", {}, this, {248, 272, 352, 32});
  m_account->setWordWrap(true);
  m_qr = make_label("图片框2", {}, this, {602, 228, 80, 80});
  m_qr->setAlignment(Qt::AlignCenter);
  QLabel* scan = make_label("透明标签7", "扫一扫下载", this, {600, 309, 84, 20});
  scan->setAlignment(Qt::AlignCenter);
}

void AboutWindow::fill_about_window() {
  pump_pending_input();
  m_version->setText(qs(std::string("程序版本：") + kProgramVersion));

  QPixmap qr;
  qr.loadFromData(make_qr_image(m_services.settings().phone_app_page(), 0, 4, 1.0));
  // If make_qr_image yields data that does not load, the QR box simply stays empty.
  if (!qr.isNull()) m_qr->setPixmap(qr.scaled(80, 80, Qt::KeepAspectRatio, Qt::FastTransformation));

  // A missing or broken logo leaves the box empty.
  QPixmap logo;
  if (auto bytes = read_file_bytes(m_services.session.file("pclogo.jpg")))
    logo.loadFromData(reinterpret_cast<const uchar*>(bytes->data()),
                      static_cast<uint>(bytes->size()));
  if (!logo.isNull())
    m_logo->setPixmap(logo.scaled(160, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation));

  // kDescription begins with ], so the shop name sits in brackets after six spaces: a shop named
  // Foo reads "      [Foo]是一款…".
  m_description->setText(qs("      [" + m_services.settings().shop_name() + kDescription));

  // Only a role text exactly equal to 管理员 shows the store database; anyone else is asked to log in
  // with the administrator account.
  const std::string account = m_services.session.role == "管理员"
                                  ? m_services.settings().store_database()
                                  : std::string("请登管理帐号！");
  m_account->setText(qs("安卓版收银管理系统登录帐号为：" + account));
}

}  // namespace kasvel
