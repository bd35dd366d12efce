-- Recipe-base catalogue file (bl_base.mdb): the catalogue of recipe bases. The recipe tables
-- it names live in the same file; each is made from recipe_table.sql.
-- Rows are read in table order, which is the order the bases are shown in.
CREATE TABLE "Base_ID" (
  "BD_Table" TEXT,   -- name of the recipe table of this base
  "BD_Name" TEXT     -- display name of the base
);
