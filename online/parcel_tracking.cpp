#include "parcel_tracking.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

namespace kasvel {
namespace {

const char* const kNoConnection = "连接不上快递查询服务，请检查网络后再试！";
const char* const kServiceFailed = "快递查询服务出错（HTTP %1），请稍后再试！";
const char* const kUnreadable = "快递查询服务的应答无法识别，请稍后再试！";
const char* const kNoSteps = "没有查到这个快递单号的跟踪信息，请核对单号！";

// The service's temp parameter is this fixed text on every query.
const char* const kStepsTail = "&id=1&valicode=&temp=0.4082573023624718";

QString encoded(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

QString without_trailing_slash(QString service) {
  while (service.endsWith('/')) service.chop(1);
  return service;
}

// Why a request brought no usable answer; empty when it did.
QString problem_of(const HttpReply& reply) {
  if (!reply.answered()) return QString::fromUtf8(kNoConnection);
  if (!reply.ok()) return QString::fromUtf8(kServiceFailed).arg(reply.status);
  return {};
}

// A JSON value as text: strings as they are, numbers as written.
QString text_of(const QJsonValue& value) {
  return value.isString() ? value.toString() : value.toVariant().toString();
}

}  // namespace

QString parcel_company_url(const QString& service, const QString& number) {
  return without_trailing_slash(service) + "/autonumber/autoComNum?text=" + encoded(number);
}

QString parcel_steps_url(const QString& service, const QString& company, const QString& number) {
  return without_trailing_slash(service) + "/query?type=" + encoded(company) +
         "&postid=" + encoded(number) + kStepsTail;
}

QString parcel_company_code(const QByteArray& answer) {
  const QJsonValue first = QJsonDocument::fromJson(answer)["auto"][qsizetype(0)];
  return text_of(first["comCode"]);
}

QString convert_text_encoding(const QByteArray& utf8) { return QString::fromUtf8(utf8); }

ParcelServiceAnswer query_parcel_service(Http& http, const QString& service,
                                         const QString& number) {
  const QString company_url = parcel_company_url(service, number);
  const HttpReply company = http.get_with_headers(company_url, browser_headers(company_url));
  // A failed first request leaves the company empty; the service is asked
  // for the steps all the same, as it is for a number it does not know.
  const QString code = company.ok() ? parcel_company_code(company.body) : QString();
  const QString steps_url = parcel_steps_url(service, code, number);
  const HttpReply steps = http.get_with_headers(steps_url, browser_headers(steps_url));
  ParcelServiceAnswer answer;
  answer.problem = problem_of(steps);
  if (answer.problem.isEmpty()) {
    answer.text = convert_text_encoding(steps.body);
    // Told only when the steps answer holds no steps either.
    answer.problem = problem_of(company);
  }
  return answer;
}

ParcelSteps read_parcel_steps(const QString& answer) {
  ParcelSteps read;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(answer.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    read.problem = QString::fromUtf8(kUnreadable);
    return read;
  }
  const QJsonArray data = document["data"].toArray();
  for (const QJsonValue& step : data)
    read.steps.push_back({text_of(step["time"]), text_of(step["context"])});
  if (read.steps.empty()) read.problem = QString::fromUtf8(kNoSteps);
  return read;
}

}  // namespace kasvel
