-- One recipe table; @TABLE@ is replaced by the quoted table name and @INDEX@ by the quoted
-- name of its index. All columns are text except l25, a Yes/No flag.
CREATE TABLE @TABLE@ (
  "l1" TEXT, "l2" TEXT, "l3" TEXT, "l4" TEXT, "l5" TEXT, "l6" TEXT, "l7" TEXT,
  "l8" TEXT, "l9" TEXT, "l10" TEXT, "l11" TEXT, "l12" TEXT, "l13" TEXT, "l14" TEXT,
  "l15" TEXT, "l16" TEXT, "l17" TEXT, "l18" TEXT, "l19" TEXT, "l20" TEXT, "l21" TEXT,
  "l22" TEXT, "l23" TEXT, "l24" TEXT, "l25" INTEGER, "l26" TEXT, "l27" TEXT, "l28" TEXT
);
CREATE INDEX @INDEX@ ON @TABLE@ ("l1");
