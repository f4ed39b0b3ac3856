-- Store database: the point-of-sale system's own tables.
--
-- Load into the store database (the one named by [shop] "Name word"):
--     mariadb NAME < db/store.sql
--
-- Conventions of every table here:
--   * column names end in the table's number (hydl 1, spzj 2, spflxz 3,
--     spghs 4, hyfl 5, xzhy 6, xsdh 7, kccx 8, hygl 9, guadan 11); hyflid,
--     hyglid, the sfz_* buyer columns of xsdh and the tixo* columns are the
--     exceptions;
--   * the row id is assigned by the database on insert;
--   * every other column holds text exactly as the program writes it, numbers
--     included ("12.5", "0", "" ...), so every value column is
--     VARCHAR NOT NULL DEFAULT '' and a column left out of an insert reads
--     back as the empty text; the one exception is the sale time xsdh.xssj7,
--     a DATETIME that the reports compare and match by date;
--   * tables refer to each other by value (names, card and order numbers),
--     never by id, and nothing is unique: duplicate barcodes, names, cards
--     and order numbers are allowed;
--   * plain indexes sit on the columns that look-ups and reports filter by,
--     each made after its table by name, so that loading this file again
--     into a database whose tables came from an earlier program adds the
--     indexes they lack (a table there already is left as it is; no
--     statement of the program names an index, so none is required).
-- No program creates, alters or drops these tables.

-- Staff and login accounts: one row per employee. xm1 is the account name
-- used at login (and the cashier/operator name written into sales, stock and
-- member-log rows); mm1 holds the password as a self-describing salted hash
-- text; glylx1 is the rights text ("管理员" = administrator).
CREATE TABLE IF NOT EXISTS hydl (
  dlid1    INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  gh1      VARCHAR(64)  NOT NULL DEFAULT '',  -- job number
  xm1      VARCHAR(255) NOT NULL DEFAULT '',  -- employee name = account name
  mm1      VARCHAR(255) NOT NULL DEFAULT '',  -- password (hash text)
  xb1      VARCHAR(64)  NOT NULL DEFAULT '',  -- sex
  sfz1     VARCHAR(128) NOT NULL DEFAULT '',  -- identity-card number
  zz1      VARCHAR(255) NOT NULL DEFAULT '',  -- address
  glylx1   VARCHAR(64)  NOT NULL DEFAULT '',  -- rights text
  zw1      VARCHAR(255) NOT NULL DEFAULT '',  -- position
  rzsj1    VARCHAR(64)  NOT NULL DEFAULT '',  -- hire date
  gz1      VARCHAR(64)  NOT NULL DEFAULT '',  -- monthly base salary
  byxsje1  VARCHAR(64)  NOT NULL DEFAULT '',  -- sales amount this month
  bysxjs1  VARCHAR(64)  NOT NULL DEFAULT '',  -- items sold this month
  bygzts1  VARCHAR(64)  NOT NULL DEFAULT '',  -- days worked this month
  ljxsje1  VARCHAR(64)  NOT NULL DEFAULT '',  -- accumulated sales amount
  ljzzts1  VARCHAR(64)  NOT NULL DEFAULT ''  -- accumulated days employed
) ENGINE=InnoDB DEFAULT CHARSET=gbk;
CREATE INDEX IF NOT EXISTS idx_hydl_xm1 ON hydl (xm1);

-- Goods catalogue: one row per goods item. Category and supplier are held by
-- name. The flags spzt2 (on sale), jsjf2 (earns points) and yxdz2 (discount
-- allowed) hold "启用" or "禁用" (or whatever an import wrote).
CREATE TABLE IF NOT EXISTS spzj (
  spzjid2  INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  tm2      VARCHAR(128) NOT NULL DEFAULT '',  -- barcode / goods code (not unique)
  jhj2     VARCHAR(64)  NOT NULL DEFAULT '',  -- purchase price
  pm2      VARCHAR(255) NOT NULL DEFAULT '',  -- goods name
  xsj2     VARCHAR(64)  NOT NULL DEFAULT '',  -- sale price
  fl2      VARCHAR(255) NOT NULL DEFAULT '',  -- category name
  jhl2     VARCHAR(64)  NOT NULL DEFAULT '',  -- stock on hand
  pym2     VARCHAR(255) NOT NULL DEFAULT '',  -- pinyin initials code
  kcsx2    VARCHAR(64)  NOT NULL DEFAULT '',  -- upper stock limit
  ghs2     VARCHAR(255) NOT NULL DEFAULT '',  -- supplier name
  kcxx2    VARCHAR(64)  NOT NULL DEFAULT '',  -- lower stock limit
  scq2     VARCHAR(64)  NOT NULL DEFAULT '',  -- production date
  bzq2     VARCHAR(64)  NOT NULL DEFAULT '',  -- shelf life in days
  spzt2    VARCHAR(64)  NOT NULL DEFAULT '',  -- on-sale flag
  hyj2     VARCHAR(64)  NOT NULL DEFAULT '',  -- member price
  bz2      VARCHAR(1024) NOT NULL DEFAULT '', -- remark
  jsjf2    VARCHAR(64)  NOT NULL DEFAULT '',  -- earns-points flag
  yxdz2    VARCHAR(64)  NOT NULL DEFAULT ''  -- discount-allowed flag
) ENGINE=InnoDB DEFAULT CHARSET=gbk;
CREATE INDEX IF NOT EXISTS idx_spzj_tm2 ON spzj (tm2);
CREATE INDEX IF NOT EXISTS idx_spzj_pym2 ON spzj (pym2);
CREATE INDEX IF NOT EXISTS idx_spzj_pm2 ON spzj (pm2);

-- Goods categories: one row per category name (names may repeat).
CREATE TABLE IF NOT EXISTS spflxz (
  spflxzid3  INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  spflmc3    VARCHAR(255) NOT NULL DEFAULT ''   -- category name
) ENGINE=InnoDB DEFAULT CHARSET=gbk;

-- Suppliers: one row per supplier name (names may repeat).
CREATE TABLE IF NOT EXISTS spghs (
  ghsid4   INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  ghsmc4   VARCHAR(255) NOT NULL DEFAULT ''     -- supplier name
) ENGINE=InnoDB DEFAULT CHARSET=gbk;

-- Member classes: a class name and its price factor as text
-- ("0.8" = pay 80 percent, "1" = no discount). Members hold the class by name.
CREATE TABLE IF NOT EXISTS hyfl (
  hyflid   INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  flmc5    VARCHAR(255) NOT NULL DEFAULT '',  -- class name
  hyzk5    VARCHAR(64)  NOT NULL DEFAULT ''  -- discount factor
) ENGINE=InnoDB DEFAULT CHARSET=gbk;
CREATE INDEX IF NOT EXISTS idx_hyfl_flmc5 ON hyfl (flmc5);

-- Members: one row per member card. Balance and points are number texts.
-- Members are found by card number, phone or identity-card number.
CREATE TABLE IF NOT EXISTS xzhy (
  xzhyid6  INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  hykh6    VARCHAR(128) NOT NULL DEFAULT '',  -- card number (not unique)
  hyfl6    VARCHAR(255) NOT NULL DEFAULT '',  -- class name
  hyxm6    VARCHAR(255) NOT NULL DEFAULT '',  -- member name
  hydh6    VARCHAR(128) NOT NULL DEFAULT '',  -- phone
  ye6      VARCHAR(64)  NOT NULL DEFAULT '',  -- stored-value balance
  jf6      VARCHAR(64)  NOT NULL DEFAULT '',  -- points
  hysr6    VARCHAR(128) NOT NULL DEFAULT '',  -- identity-card number
  lxdz6    VARCHAR(255) NOT NULL DEFAULT ''  -- contact address
) ENGINE=InnoDB DEFAULT CHARSET=gbk;
CREATE INDEX IF NOT EXISTS idx_xzhy_hykh6 ON xzhy (hykh6);
CREATE INDEX IF NOT EXISTS idx_xzhy_hydh6 ON xzhy (hydh6);
CREATE INDEX IF NOT EXISTS idx_xzhy_hysr6 ON xzhy (hysr6);

-- Sales: one row per sold line, grouped by the order number xsdh7; the order
-- amount ssk7 is repeated on every line of an order. A paid cross-border order
-- adds one summary row (order number, amount text ending in " 元", time,
-- cashier, payment kind). Rows are only ever added. The sfz_* columns hold the
-- buyer's customs data on lines of the customs category.
CREATE TABLE IF NOT EXISTS xsdh (
  xsdhid7   INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  xsdh7     VARCHAR(128) NOT NULL DEFAULT '',  -- order number
  sptm7     VARCHAR(128) NOT NULL DEFAULT '',  -- barcode
  spmc7     VARCHAR(512) NOT NULL DEFAULT '',  -- goods name (may carry a "[赠品]" prefix) or no-code remark
  yj7       VARCHAR(64)  NOT NULL DEFAULT '',  -- list unit price
  zk7       VARCHAR(64)  NOT NULL DEFAULT '',  -- discount factor
  sl7       VARCHAR(64)  NOT NULL DEFAULT '',  -- quantity (negative for a return)
  xj7       VARCHAR(64)  NOT NULL DEFAULT '',  -- current unit price
  xiaoji7   VARCHAR(64)  NOT NULL DEFAULT '',  -- line subtotal
  ssk7      VARCHAR(64)  NOT NULL DEFAULT '',  -- amount of the whole order
  hyxm7     VARCHAR(255) NOT NULL DEFAULT '',  -- member name ("姓名" without member)
  hydj7     VARCHAR(255) NOT NULL DEFAULT '',  -- member class ("普通客户" without member)
  gsye7     VARCHAR(64)  NOT NULL DEFAULT '',  -- member balance before the sale
  gsjf7     VARCHAR(64)  NOT NULL DEFAULT '',  -- member points before the sale
  xssj7     DATETIME     NULL DEFAULT NULL,    -- time of the sale
  syyxm7    VARCHAR(255) NOT NULL DEFAULT '',  -- cashier (account name)
  hykh7     VARCHAR(128) NOT NULL DEFAULT '',  -- member card number
  fkfs7     VARCHAR(64)  NOT NULL DEFAULT '',  -- payment kind, ends in "付款"
  spjj7     VARCHAR(64)  NOT NULL DEFAULT '',  -- purchase price of the goods
  sfz_sjh   VARCHAR(128) NOT NULL DEFAULT '',  -- customs buyer: phone
  sfz_xm    VARCHAR(255) NOT NULL DEFAULT '',  -- customs buyer: name
  sfz_sfzh  VARCHAR(128) NOT NULL DEFAULT '',  -- customs buyer: identity-card number
  sfz_dz    VARCHAR(255) NOT NULL DEFAULT ''  -- customs buyer: address
) ENGINE=InnoDB DEFAULT CHARSET=gbk;
CREATE INDEX IF NOT EXISTS idx_xsdh_xsdh7 ON xsdh (xsdh7);
CREATE INDEX IF NOT EXISTS idx_xsdh_xssj7 ON xsdh (xssj7);
CREATE INDEX IF NOT EXISTS idx_xsdh_sptm7 ON xsdh (sptm7);
CREATE INDEX IF NOT EXISTS idx_xsdh_hykh7 ON xsdh (hykh7);

-- Stock movements: one row per stock increase or decrease made by hand
-- (sales write none). Only ever added to.
CREATE TABLE IF NOT EXISTS kccx (
  kccxid8  INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  sptm8    VARCHAR(128) NOT NULL DEFAULT '',  -- barcode
  pm8      VARCHAR(255) NOT NULL DEFAULT '',  -- goods name
  jhj8     VARCHAR(64)  NOT NULL DEFAULT '',  -- purchase price
  xsj8     VARCHAR(64)  NOT NULL DEFAULT '',  -- sale price
  jhkc8    VARCHAR(128) NOT NULL DEFAULT '',  -- quantity moved as typed ("-" in front for a decrease)
  spzt8    VARCHAR(64)  NOT NULL DEFAULT '',  -- goods status flag
  sj8      VARCHAR(64)  NOT NULL DEFAULT '',  -- time of the move
  syy8     VARCHAR(255) NOT NULL DEFAULT '',  -- operator (account name)
  dh8      VARCHAR(128) NOT NULL DEFAULT ''  -- operation number
) ENGINE=InnoDB DEFAULT CHARSET=gbk;
CREATE INDEX IF NOT EXISTS idx_kccx_sptm8 ON kccx (sptm8);
CREATE INDEX IF NOT EXISTS idx_kccx_dh8 ON kccx (dh8);

-- Member account log: one row per recharge or points change. Only ever
-- added to.
CREATE TABLE IF NOT EXISTS hygl (
  hyglid   INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  syy9     VARCHAR(255) NOT NULL DEFAULT '',  -- cashier (account name)
  djh9     VARCHAR(128) NOT NULL DEFAULT '',  -- document number
  sj9      VARCHAR(64)  NOT NULL DEFAULT '',  -- time of the event
  hyxm9    VARCHAR(255) NOT NULL DEFAULT '',  -- member name
  kh9      VARCHAR(128) NOT NULL DEFAULT '',  -- member card number
  dj9      VARCHAR(255) NOT NULL DEFAULT '',  -- member class
  je9      VARCHAR(64)  NOT NULL DEFAULT '',  -- recharge amount as typed
  ye9      VARCHAR(64)  NOT NULL DEFAULT '',  -- balance after the event
  s9       VARCHAR(64)  NOT NULL DEFAULT '',  -- bonus amount as typed
  jf9      VARCHAR(64)  NOT NULL DEFAULT '',  -- points
  bz9      VARCHAR(255) NOT NULL DEFAULT ''  -- event text
) ENGINE=InnoDB DEFAULT CHARSET=gbk;
CREATE INDEX IF NOT EXISTS idx_hygl_kh9 ON hygl (kh9);

-- Held orders: one row per cart line of a sale put aside at the till,
-- grouped by the order number danhao11; rows are deleted when the order is
-- taken back into the cart.
CREATE TABLE IF NOT EXISTS guadan (
  gdid11    INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  sptm11    VARCHAR(128) NOT NULL DEFAULT '',  -- barcode
  spmc11    VARCHAR(512) NOT NULL DEFAULT '',  -- goods name
  yj11      VARCHAR(64)  NOT NULL DEFAULT '',  -- base unit price
  zk11      VARCHAR(64)  NOT NULL DEFAULT '',  -- discount factor
  sl11      VARCHAR(64)  NOT NULL DEFAULT '',  -- quantity
  xj11      VARCHAR(64)  NOT NULL DEFAULT '',  -- current unit price
  xiaoji11  VARCHAR(64)  NOT NULL DEFAULT '',  -- line subtotal
  idid11    VARCHAR(64)  NOT NULL DEFAULT '',  -- goods row id (spzj.spzjid2) as text
  xykc11    VARCHAR(64)  NOT NULL DEFAULT '',  -- stock on hand when the line was added
  spjj11    VARCHAR(64)  NOT NULL DEFAULT '',  -- purchase price
  danhao11  VARCHAR(128) NOT NULL DEFAULT '',  -- order number of the held sale
  gdsj11    VARCHAR(64)  NOT NULL DEFAULT ''  -- time the order was held
) ENGINE=InnoDB DEFAULT CHARSET=gbk;
CREATE INDEX IF NOT EXISTS idx_guadan_danhao11 ON guadan (danhao11);

-- Order reminders: follow-up dates bound to a sale's order number (one row
-- per cart line of the sale; readers show one row per order number). Dates
-- are texts such as "2016年3月5日"; tixotxgl is "未联系" or "已联系".
CREATE TABLE IF NOT EXISTS tixo (
  tixoid    INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  tixokssj  VARCHAR(64)  NOT NULL DEFAULT '',  -- start date
  tixojssj  VARCHAR(64)  NOT NULL DEFAULT '',  -- due date
  tixodh    VARCHAR(128) NOT NULL DEFAULT '',  -- order number (xsdh.xsdh7)
  tixotxgl  VARCHAR(64)  NOT NULL DEFAULT ''  -- contact state
) ENGINE=InnoDB DEFAULT CHARSET=gbk;
CREATE INDEX IF NOT EXISTS idx_tixo_tixodh ON tixo (tixodh);
CREATE INDEX IF NOT EXISTS idx_tixo_tixojssj ON tixo (tixojssj);
