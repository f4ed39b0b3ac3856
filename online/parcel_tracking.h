#pragma once
// Parcel tracking over the tracking service's web answers: which courier a
// waybill number belongs to, then that parcel's steps. No widgets here; the
// window (parcel_tracking_window.h) shows what these return.
//
// The service speaks JSON in UTF-8. The program keeps its text in Unicode,
// so the answer is decoded from UTF-8 once, where it arrives, and reaches
// the list as it is.

#include "http.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace kasvel {

// The two requests, the number and the company code percent-encoded so a
// typed "&", "#" or blank stays inside its parameter.
QString parcel_company_url(const QString& service, const QString& number);
QString parcel_steps_url(const QString& service, const QString& company, const QString& number);

// The company code of the first answer ("auto[0].comCode"); empty when the
// answer is not JSON or names no company.
QString parcel_company_code(const QByteArray& answer);

// The service's answer as the program's text: UTF-8 bytes decoded.
QString convert_text_encoding(const QByteArray& utf8);

// The tracking answer for a number, or why there is none to read.
struct ParcelServiceAnswer {
  QString text;
  // For the cashier, when the answer holds no steps: which request failed
  // (the second, else the first); empty when both were answered.
  QString problem;
};

// Asks the service at `service` (scheme and host) for the company of
// `number`, then for the steps of that number and company; both requests
// are sent also when the first finds no company. Blocks until both
// answers are in.
ParcelServiceAnswer query_parcel_service(Http& http, const QString& service,
                                         const QString& number);

struct ParcelStep {
  QString time;
  QString context;  // the place and what happened there
};

struct ParcelSteps {
  std::vector<ParcelStep> steps;
  QString problem;  // for the cashier; empty when there are steps
};

// The steps of a tracking answer ("data[i].time", "data[i].context") in
// the answer's order, the first step of the answer first.
ParcelSteps read_parcel_steps(const QString& answer);

}  // namespace kasvel
