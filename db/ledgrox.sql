-- ERP database "ledgrox": the tables into which the ERP order library books
-- orders of partners (accounts with a prepaid money balance).
--
-- Load into the database named ledgrox:
--     mariadb ledgrox < db/ledgrox.sql
--
-- The ERP database is a remote system; this file gives a fresh or test
-- server tables with exactly the columns the library uses, plus each
-- table's id, and changes nothing on a database that already has them
-- (CREATE TABLE IF NOT EXISTS).
--
-- Every value column is VARCHAR NOT NULL DEFAULT '': the library sends every
-- value as quoted text and reads every value back as text. Amounts, prices,
-- costs and the balance are decimal texts; the library computes with them in
-- its own code, never in SQL, so they stay text. Date-times are long
-- date-time texts such as "2016年8月11日6时20分30秒". No column is unique.

-- Partners: look-up key partner_id, checked against user_key; user_money is
-- the prepaid balance, lowered by charged orders.
CREATE TABLE IF NOT EXISTS userinfo (
  user_id     INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  user_name   VARCHAR(255) NOT NULL DEFAULT '',  -- partner name
  partner_id  VARCHAR(128) NOT NULL DEFAULT '',  -- partner id given by callers
  user_key    VARCHAR(255) NOT NULL DEFAULT '',  -- partner key given by callers
  user_money  VARCHAR(64)  NOT NULL DEFAULT '',  -- prepaid balance
  KEY idx_userinfo_partner_id (partner_id)
) ENGINE=InnoDB DEFAULT CHARSET=gbk;

-- Goods that partners can order, looked up by goods_no.
CREATE TABLE IF NOT EXISTS goodsinfo (
  goods_id     INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  goods_no     VARCHAR(128) NOT NULL DEFAULT '',  -- goods number
  goods_name   VARCHAR(255) NOT NULL DEFAULT '',  -- goods name
  goods_price  VARCHAR(64)  NOT NULL DEFAULT '',  -- price charged per unit
  goods_cost   VARCHAR(64)  NOT NULL DEFAULT '',  -- cost per unit
  goods_stock  VARCHAR(64)  NOT NULL DEFAULT '',  -- stock
  isonsale     VARCHAR(64)  NOT NULL DEFAULT '',  -- on-sale flag
  KEY idx_goodsinfo_goods_no (goods_no)
) ENGINE=InnoDB DEFAULT CHARSET=gbk;

-- Balance movements of partners: one row per booked order.
CREATE TABLE IF NOT EXISTS useraccount (
  account_id    INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  user_id       VARCHAR(64)  NOT NULL DEFAULT '',   -- partner (userinfo.user_id)
  admin_user    VARCHAR(255) NOT NULL DEFAULT '',
  amount        VARCHAR(64)  NOT NULL DEFAULT '',   -- movement, "-" + amount
  add_time      VARCHAR(64)  NOT NULL DEFAULT '',
  paid_time     VARCHAR(64)  NOT NULL DEFAULT '',
  admin_note    VARCHAR(1024) NOT NULL DEFAULT '',
  user_note     VARCHAR(1024) NOT NULL DEFAULT '',
  process_type  VARCHAR(64)  NOT NULL DEFAULT '',   -- e.g. "订单交易"
  payment       VARCHAR(64)  NOT NULL DEFAULT '',   -- e.g. "余额"
  is_paid       VARCHAR(64)  NOT NULL DEFAULT '',
  KEY idx_useraccount_user_id (user_id)
) ENGINE=InnoDB DEFAULT CHARSET=gbk;

-- Orders booked by partners: one row per booked order line.
CREATE TABLE IF NOT EXISTS orderinfo (
  order_id      INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  timeup_id     VARCHAR(64)  NOT NULL DEFAULT '',   -- document number of the booking
  order_no      VARCHAR(128) NOT NULL DEFAULT '',   -- caller's order number
  accept_name   VARCHAR(255) NOT NULL DEFAULT '',   -- consignee name
  card_id       VARCHAR(128) NOT NULL DEFAULT '',   -- card number
  post_code     VARCHAR(64)  NOT NULL DEFAULT '',
  telphone      VARCHAR(128) NOT NULL DEFAULT '',
  mobile        VARCHAR(128) NOT NULL DEFAULT '',
  province      VARCHAR(255) NOT NULL DEFAULT '',
  city          VARCHAR(255) NOT NULL DEFAULT '',
  area          VARCHAR(255) NOT NULL DEFAULT '',   -- district
  address       VARCHAR(255) NOT NULL DEFAULT '',
  message       VARCHAR(1024) NOT NULL DEFAULT '',
  goods_no      VARCHAR(128) NOT NULL DEFAULT '',
  goods_name    VARCHAR(255) NOT NULL DEFAULT '',
  quantity      VARCHAR(64)  NOT NULL DEFAULT '',
  goods_amount  VARCHAR(64)  NOT NULL DEFAULT '',   -- amount charged
  profit        VARCHAR(64)  NOT NULL DEFAULT '',
  partner_id    VARCHAR(128) NOT NULL DEFAULT '',
  invoice_no    VARCHAR(128) NOT NULL DEFAULT '',
  orderstatus   VARCHAR(64)  NOT NULL DEFAULT '',   -- "未发货" or "自行发货"
  upstatus      VARCHAR(64)  NOT NULL DEFAULT '',
  intotime      VARCHAR(64)  NOT NULL DEFAULT '',   -- booking time
  uptime        VARCHAR(64)  NOT NULL DEFAULT '',
  look          VARCHAR(64)  NOT NULL DEFAULT '',
  KEY idx_orderinfo_order_no (order_no),
  KEY idx_orderinfo_partner_id (partner_id)
) ENGINE=InnoDB DEFAULT CHARSET=gbk;
