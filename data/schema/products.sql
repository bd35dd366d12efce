-- Product base (db011.MDB): one table of raw products.
-- Список1..12 name the processing-loss variants of an ordinary product; Потери1..12 hold their
-- retention percents, or for a seasonal product (l72 = 1) the values of January..December.
CREATE TABLE "dt010" (
  "Код" INTEGER PRIMARY KEY,   -- product code: highest code plus one, never changed
  "Имя" TEXT,                  -- short name
  "Имя2" TEXT,                 -- full name
  "l72" INTEGER,               -- 1: seasonal product
  "Out" REAL,                  -- standard retention percent
  "Список1" TEXT,
  "Список2" TEXT,
  "Список3" TEXT,
  "Список4" TEXT,
  "Список5" TEXT,
  "Список6" TEXT,
  "Список7" TEXT,
  "Список8" TEXT,
  "Список9" TEXT,
  "Список10" TEXT,
  "Список11" TEXT,
  "Список12" TEXT,
  "Потери1" REAL,
  "Потери2" REAL,
  "Потери3" REAL,
  "Потери4" REAL,
  "Потери5" REAL,
  "Потери6" REAL,
  "Потери7" REAL,
  "Потери8" REAL,
  "Потери9" REAL,
  "Потери10" REAL,
  "Потери11" REAL,
  "Потери12" REAL
);
