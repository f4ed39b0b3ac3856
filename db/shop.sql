-- Web-shop database: the ecs_* tables of the online shop, as far as the
-- point-of-sale program reads and writes them.
--
-- Load into the shop database (the one named by [shop] "Is word"):
--     mariadb NAME < db/shop.sql
--
-- These tables belong to the web shop. On a shop that already runs, its own
-- tables are used and this file changes nothing there (CREATE TABLE IF NOT
-- EXISTS); on a fresh installation or a test server it creates tables that
-- hold exactly the columns the till uses, plus each table's id.
--
-- Every value column is VARCHAR NOT NULL DEFAULT '': the till writes every
-- value as quoted text (empty texts included, e.g. an order line whose order
-- id could not be read back, or an address without a district) and reads
-- every value back as text; it does no arithmetic and no ordering in SQL.
-- Numeric shop columns such as prices, flags, region ids and times are
-- therefore kept as text too; add_time holds Unix seconds while pay_time
-- holds a "YYYY-MM-DD hh:mm:ss" text. Ids are assigned by the database.
-- No column is unique.

-- Shop goods.
CREATE TABLE IF NOT EXISTS ecs_goods (
  goods_id      INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  goods_name    VARCHAR(255) NOT NULL DEFAULT '',  -- goods name
  goods_sn      VARCHAR(128) NOT NULL DEFAULT '',  -- goods code (SKU)
  shop_price    VARCHAR(64)  NOT NULL DEFAULT '',  -- price
  goods_number  VARCHAR(64)  NOT NULL DEFAULT '',  -- stock
  goods_img     VARCHAR(255) NOT NULL DEFAULT '',  -- picture path below the shop's web address
  cat_id        VARCHAR(64)  NOT NULL DEFAULT '',  -- category id (ecs_category.cat_id)
  is_on_sale    VARCHAR(64)  NOT NULL DEFAULT '',  -- '1' = on sale
  KEY idx_ecs_goods_goods_sn (goods_sn),
  KEY idx_ecs_goods_goods_name (goods_name),
  KEY idx_ecs_goods_cat_id (cat_id),
  KEY idx_ecs_goods_is_on_sale (is_on_sale)
) ENGINE=InnoDB DEFAULT CHARSET=gbk;

-- Shop goods categories.
CREATE TABLE IF NOT EXISTS ecs_category (
  cat_id    INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  cat_name  VARCHAR(255) NOT NULL DEFAULT ''       -- category name
) ENGINE=InnoDB DEFAULT CHARSET=gbk;

-- Shop orders: one row per submitted cross-border order, found again by its
-- order number order_sn; marked paid (pay_status '2') when the payment is
-- recorded.
CREATE TABLE IF NOT EXISTS ecs_order_info (
  order_id         INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  order_sn         VARCHAR(128) NOT NULL DEFAULT '',  -- order number
  user_id          VARCHAR(64)  NOT NULL DEFAULT '',  -- web user (ecs_users.user_id)
  consignee        VARCHAR(255) NOT NULL DEFAULT '',  -- consignee name
  email            VARCHAR(255) NOT NULL DEFAULT '',  -- e-mail
  country          VARCHAR(64)  NOT NULL DEFAULT '',  -- country region id
  province         VARCHAR(64)  NOT NULL DEFAULT '',  -- province region id
  city             VARCHAR(64)  NOT NULL DEFAULT '',  -- city region id
  district         VARCHAR(64)  NOT NULL DEFAULT '',  -- district region id
  address          VARCHAR(255) NOT NULL DEFAULT '',  -- street address
  tel              VARCHAR(128) NOT NULL DEFAULT '',  -- phone
  shenfen          VARCHAR(128) NOT NULL DEFAULT '',  -- identity-card number for customs
  order_status     VARCHAR(64)  NOT NULL DEFAULT '',
  shipping_status  VARCHAR(64)  NOT NULL DEFAULT '',
  pay_status       VARCHAR(64)  NOT NULL DEFAULT '',  -- '0' unpaid, '2' paid
  shipping_id      VARCHAR(64)  NOT NULL DEFAULT '',
  shipping_name    VARCHAR(255) NOT NULL DEFAULT '',
  pay_id           VARCHAR(64)  NOT NULL DEFAULT '',  -- payment kind id
  pay_name         VARCHAR(255) NOT NULL DEFAULT '',  -- payment kind name
  goods_amount     VARCHAR(64)  NOT NULL DEFAULT '',  -- order amount
  money_paid       VARCHAR(64)  NOT NULL DEFAULT '',  -- amount paid
  order_amount     VARCHAR(64)  NOT NULL DEFAULT '',  -- amount still due
  add_time         VARCHAR(64)  NOT NULL DEFAULT '',  -- submission time, Unix seconds
  pay_time         VARCHAR(64)  NOT NULL DEFAULT '',  -- payment time, date-time text
  trade_no         VARCHAR(255) NOT NULL DEFAULT '',  -- trade number of the payment
  KEY idx_ecs_order_info_order_sn (order_sn)
) ENGINE=InnoDB DEFAULT CHARSET=gbk;

-- Shop order lines: one row per line of a submitted cross-border order.
CREATE TABLE IF NOT EXISTS ecs_order_goods (
  rec_id        INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  order_id      VARCHAR(64)  NOT NULL DEFAULT '',  -- order (ecs_order_info.order_id)
  goods_id      VARCHAR(64)  NOT NULL DEFAULT '',  -- goods id, or a generated fee id
  goods_name    VARCHAR(255) NOT NULL DEFAULT '',  -- goods or fee name
  goods_sn      VARCHAR(128) NOT NULL DEFAULT '',  -- goods code (SKU)
  goods_number  VARCHAR(64)  NOT NULL DEFAULT '',  -- quantity
  market_price  VARCHAR(64)  NOT NULL DEFAULT '',
  goods_price   VARCHAR(64)  NOT NULL DEFAULT '',  -- unit price
  is_real       VARCHAR(64)  NOT NULL DEFAULT '',
  KEY idx_ecs_order_goods_order_id (order_id)
) ENGINE=InnoDB DEFAULT CHARSET=gbk;

-- Payment kinds of the shop; enabled '1' = offered at the till.
CREATE TABLE IF NOT EXISTS ecs_payment (
  pay_id    INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  pay_name  VARCHAR(255) NOT NULL DEFAULT '',      -- payment kind name
  enabled   VARCHAR(64)  NOT NULL DEFAULT ''       -- '1' = offered
) ENGINE=InnoDB DEFAULT CHARSET=gbk;

-- Payment kinds of the shop's touch front; the id written into an order is
-- looked up here by name.
CREATE TABLE IF NOT EXISTS ecs_touch_payment (
  pay_id    INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  pay_name  VARCHAR(255) NOT NULL DEFAULT '',      -- payment kind name
  KEY idx_ecs_touch_payment_pay_name (pay_name)
) ENGINE=InnoDB DEFAULT CHARSET=gbk;

-- Web users. The password is the MD5 digest of the password's GBK bytes as
-- 32 upper-case hex digits; user_card is the member card bound to the user.
CREATE TABLE IF NOT EXISTS ecs_users (
  user_id    INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  user_name  VARCHAR(255) NOT NULL DEFAULT '',     -- account name
  password   VARCHAR(64)  NOT NULL DEFAULT '',     -- MD5 hex digest
  email      VARCHAR(255) NOT NULL DEFAULT '',     -- e-mail
  user_card  VARCHAR(128) NOT NULL DEFAULT '',     -- bound member card number
  KEY idx_ecs_users_user_name (user_name),
  KEY idx_ecs_users_user_card (user_card)
) ENGINE=InnoDB DEFAULT CHARSET=gbk;

-- Consignee and customs data of web users: one row per submission; several
-- rows per user are possible.
CREATE TABLE IF NOT EXISTS ecs_user_address (
  address_id  INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  user_id     VARCHAR(64)  NOT NULL DEFAULT '',    -- web user (ecs_users.user_id)
  consignee   VARCHAR(255) NOT NULL DEFAULT '',    -- consignee name
  email       VARCHAR(255) NOT NULL DEFAULT '',    -- e-mail
  country     VARCHAR(64)  NOT NULL DEFAULT '',    -- country region id
  province    VARCHAR(64)  NOT NULL DEFAULT '',    -- province region id
  city        VARCHAR(64)  NOT NULL DEFAULT '',    -- city region id
  district    VARCHAR(64)  NOT NULL DEFAULT '',    -- district region id (may be empty)
  address     VARCHAR(255) NOT NULL DEFAULT '',    -- street address
  tel         VARCHAR(128) NOT NULL DEFAULT '',    -- mobile phone
  shenfen     VARCHAR(128) NOT NULL DEFAULT '',    -- identity-card number
  KEY idx_ecs_user_address_user_id (user_id)
) ENGINE=InnoDB DEFAULT CHARSET=gbk;

-- Regions: provinces (region_type '1'), cities ('2') and districts ('3'),
-- each under its parent region.
CREATE TABLE IF NOT EXISTS ecs_region (
  region_id    INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  parent_id    VARCHAR(64)  NOT NULL DEFAULT '',   -- enclosing region id
  region_name  VARCHAR(255) NOT NULL DEFAULT '',   -- display name
  region_type  VARCHAR(64)  NOT NULL DEFAULT '',   -- '1' province, '2' city, '3' district
  agency_id    VARCHAR(64)  NOT NULL DEFAULT '',
  KEY idx_ecs_region_parent_id (parent_id),
  KEY idx_ecs_region_region_name (region_name),
  KEY idx_ecs_region_region_type (region_type)
) ENGINE=InnoDB DEFAULT CHARSET=gbk;
