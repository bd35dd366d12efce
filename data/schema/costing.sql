-- Costing base (db101.mdb): suppliers, supplier prices and sale-point markups, sale points,
-- delivery notes, units of measure, stored menus and the costing register.
-- IDs that other rows refer to never come back after a delete (AUTOINCREMENT).

-- Suppliers.
CREATE TABLE "dt101" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "l1" TEXT,   -- name
  "l2" TEXT    -- comment
);

-- Supplier price rows (ID_Sel set) and sale-point markup rows (ID_Real set).
-- A new supplier row gets the unit "кг" (ID 2 of dt105) unless a writer names another one.
CREATE TABLE "dt102" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "KodProd" INTEGER,
  "ID_Sel" INTEGER,
  "ID_Real" INTEGER,
  "Kol" REAL,
  "Price" REAL,
  "Nac" REAL,
  "Date" TEXT,          -- dd.mm.yyyy
  "EdI" INTEGER DEFAULT 2
);
CREATE INDEX "dt102_KodProd" ON "dt102" ("KodProd");

-- Sale points.
CREATE TABLE "dt103" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "l1" TEXT    -- name
);

-- Delivery notes: one row per note line. No window writes it yet.
CREATE TABLE "dt104" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "NumNak" INTEGER,     -- note number
  "SubNumNak" TEXT,     -- sub-number
  "Date" TEXT,          -- note date, ISO yyyy-mm-dd
  "ID_Sel" INTEGER,     -- supplier (dt101.ID)
  "KodProd" INTEGER,    -- product (dt010.Код)
  "Price" REAL,         -- price of one unit
  "Kol" REAL,           -- quantity
  "Nac" REAL,           -- markup percent
  "EdI" INTEGER         -- unit (dt105.ID)
);

-- Units of measure. Koef turns a price per unit into a price per gram of a recipe mass.
CREATE TABLE "dt105" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Pref" TEXT NOT NULL UNIQUE,
  "Koef" REAL
);

-- Stored menus: one row per product line of one dish of one menu variant, date and sale point.
-- The last nine columns are the ones the start-up upgrade adds to an older base, in its order.
CREATE TABLE "Menu" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Date" TEXT,          -- dd.mm.yyyy
  "ID_Real" INTEGER,
  "NameMenu" TEXT,
  "BaseName" TEXT,
  "NameBl" TEXT,
  "Out" REAL,
  "Kol" REAL,           -- extra markup percent of the dish
  "KodProd" INTEGER,
  "Price" REAL,         -- cost of the line for one portion
  "Brutto" REAL,
  "Netto" REAL,
  "SN" TEXT,
  "FN" TEXT,
  "Code_Dish" TEXT,
  "Реестр_Код" INTEGER,
  "Код_Карты" INTEGER,
  "Код_Калькуляции" INTEGER,
  "Дата_Утв" TEXT,      -- ISO date-time
  "Дата_Сост" TEXT,     -- ISO date-time
  "sOut" TEXT,
  "Хим_состав" TEXT,
  "NumBl" INTEGER       -- the dish's own number within its stored menu: tells two like dishes apart
);
CREATE INDEX "Menu_Date_Real" ON "Menu" ("Date", "ID_Real", "NameMenu");

-- The costing register: one row per costing of a dish.
CREATE TABLE "Реестр_Калькуляций" (
  "Код" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Код_Карты" INTEGER,
  "Дата" TEXT,          -- ISO date-time
  "Имя_Карты" TEXT,
  "Код_Калькуляции" INTEGER
);
-- A costing's lookups: the card's earlier costings by name in date order, the highest card number.
CREATE INDEX "Реестр_Калькуляций_Имя_Карты" ON "Реестр_Калькуляций" ("Имя_Карты", "Дата", "Код");
CREATE INDEX "Реестр_Калькуляций_Код_Карты" ON "Реестр_Калькуляций" ("Код_Карты");
