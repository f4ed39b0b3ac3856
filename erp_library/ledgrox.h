/* The ERP order library libLedgroxdll.so: books one order line of a partner
 * into the ERP database "ledgrox". Callers link it or load it by name.
 *
 * Every argument is a NUL-terminated GBK text; a null pointer counts as the
 * empty text. The library copies them and never changes the caller's. The
 * server, account and password come from the profile file Ledgroxdll.ini
 * beside the library (see the README); each call opens its own connection
 * and closes it before it returns, so calls may run on several threads. */
#ifndef LEDGROX_H
#define LEDGROX_H

#ifdef __cplusplus
extern "C" {
#endif

/* What a call returns. Nothing is written unless it returns LEDGROX_BOOKED. */
enum {
  LEDGROX_BOOKED = 0,            /* movement, balance and order stored */
  LEDGROX_BAD_QUANTITY = -1,     /* argument 14 is not a number above 0 of at
                                    most 13 significant digits */
  LEDGROX_BAD_TEXT = -2,         /* an argument is not GBK text */
  LEDGROX_BAD_PROFILE = -3,      /* Ledgroxdll.ini is readable by others, or unreadable */
  LEDGROX_NO_CONNECTION = -4,    /* the ERP server cannot be reached, or did
                                    not answer within the profile's Timeout */
  LEDGROX_NO_PARTNER = -5,       /* no partner with the id of argument 15 */
  LEDGROX_REFUSED = -6,          /* the partner's id or key does not match */
  LEDGROX_NOT_STORED = -7,       /* the database refused a statement */
  LEDGROX_OUTCOME_UNKNOWN = -8,  /* the connection broke at the commit and
                                    could not be looked at again */
  LEDGROX_BAD_BALANCE = -9,      /* the partner's stored balance is not a number */
  LEDGROX_INEXACT = -10,         /* the amount or the new balance needs more than
                                    13 significant digits: it could not be
                                    stored exactly */
  LEDGROX_BAD_PRICE = -11        /* newadd: the goods' stored price or cost is
                                    not a number */
};

/* A charged order ("未发货"): the partner's balance is lowered by quantity ×
 * the goods' price. Arguments: order number, consignee name, card number,
 * postcode, telephone, mobile phone, province, city, district, address,
 * (not used), goods number, goods name, quantity, partner id, partner key. */
int newadd(const char* order_no, const char* accept_name, const char* card_id,
           const char* post_code, const char* telphone, const char* mobile,
           const char* province, const char* city, const char* area, const char* address,
           const char* unused, const char* goods_no, const char* goods_name,
           const char* quantity, const char* partner_id, const char* partner_key);

/* The same order at no charge ("自行发货"): the balance stays. */
int newadb(const char* order_no, const char* accept_name, const char* card_id,
           const char* post_code, const char* telphone, const char* mobile,
           const char* province, const char* city, const char* area, const char* address,
           const char* unused, const char* goods_no, const char* goods_name,
           const char* quantity, const char* partner_id, const char* partner_key);

#ifdef __cplusplus
}
#endif

#endif
