#pragma once
// The sale points window: add, rename and delete the sale points of the costing base. Each line
// keeps its sale point's ID, so a write always reaches that row, whatever else changed the table.
#include "refdata/name_list_window.h"
#include "refdata/real_table.h"

#include <functional>

class fReal : public Name_List_Window {
 public:
  fReal();
  QListWidget* lReal = nullptr;

  static constexpr int kIdRole = Qt::UserRole;

 protected:
  void Fill() override;
  void Add_Name(const QString& name) override;
  void Rename_Line(int line, const QString& name) override;
  void Delete_Line(int line) override;

 private:
  int32_t idOf(int line) const;
  // The list follows a write only once it went through.
  void After_Write(Real_Write result, int line, const std::function<void()>& done);
  // The sale point of that line is no longer in the table: the line goes too.
  void Drop_Gone_Line(int line);
};
