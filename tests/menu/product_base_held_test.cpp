// The costing base's writes while another program holds the product base, which is joined into
// the costing base's reads as start-up joins it: neither a menu store nor the registration of an
// added dish writes the product base, so neither waits for it.
#include "core/config/config.h"
#include "core/db/db.h"
#include "core/db/prod_attach.h"
#include "core/model/menu_model.h"
#include "core/util/error.h"
#include "menu/add_dish.h"
#include "menu/menu_storage.h"
#include "tests/menu/menu_fixture.h"
#include "tests/support/db_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(ProductBaseHeld, MenuStoreAndDishRegistrationGoOn) {
  struct Case {
    const char* lock;  // another program's hold on the product base
    bool store;        // store the menu after adding the dish
  };
  // A dish add reads the product base, so it is held only for writing then.
  const Case cases[] = {{"BEGIN IMMEDIATE", false}, {"BEGIN IMMEDIATE", true}, {"BEGIN EXCLUSIVE", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lock) + (c.store ? ", store" : ", add"));
    menu_fixture::makeBases();
    Attach_Prod_Base();
    Menu_Model model;
    model.Clear_Menu(QStringList{QStringLiteral("Обед")});
    QString output = QStringLiteral("0");
    if (c.store) ASSERT_TRUE(Add_Bludo_To_Menu(model, "Суп", "rec_a", output, 1, 1, true));
    {
      db_fixture::Held_Lock other(config::basePath(Prod_Base_File), c.lock);
      if (c.store) {
        EXPECT_NO_THROW(Store_Menu_Variant(model, QDate(2026, 3, 15), 1, 1));
      } else {
        ASSERT_TRUE(Add_Bludo_To_Menu(model, "Суп", "rec_a", output, 1, 1, true));
        EXPECT_EQ(model.Dish_Instances(1)->Item(1)->clsProds()->Num_Norm, "1");  // registered
      }
    }
    const QString calc = config::basePath(Calc_Base_File);
    EXPECT_EQ(db_fixture::queryRows(calc, "SELECT count(*) FROM Menu")[0][0], c.store ? "3" : "0");
    EXPECT_EQ(db_fixture::queryRows(calc, "SELECT count(*) FROM \"Реестр_Калькуляций\"")[0][0], "1");
    DB_Reset();
  }
  add_dish::setClock({});
}

}  // namespace
