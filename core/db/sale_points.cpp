/*
 * Opens the sale points on the costing connection and copies them into a vector by walking that
 * record set.
 */
#include "core/db/sale_points.h"

#include "core/config/config.h"
#include "core/db/db.h"

bool Open_Real_Points() {
  DB_Select(QString::fromLatin1(Conn_Calc));
  return DB_Query(QStringLiteral("SELECT * FROM ") + DB_Ident(Real_Table) + QStringLiteral(" ORDER BY ID"));
}

std::optional<std::vector<Real_Point>> Load_Real_Points() {
  if (!Open_Real_Points()) return std::nullopt;
  std::vector<Real_Point> points;
  const int32_t count = DB_Count();
  // No rows gives an empty vector, which stays distinct from the nullopt of a failed query.
  if (count <= 0) return points;
  DB_MoveFirst();
  for (int32_t i = 0; i < count; ++i) {
    Real_Point p;
    p.ID = DB_Field(QStringLiteral("ID")).toInt32();
    p.l1 = DB_Field(QStringLiteral("l1"));
    points.push_back(std::move(p));
    DB_MoveNext();
  }
  return points;
}
