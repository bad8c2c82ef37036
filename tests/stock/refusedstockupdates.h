#pragma once

#include "testdatabase.h"

// Makes every update of product_table fail, each engine by a trigger of its own kind, until allowStockUpdates:
// a save then fails after its journal row has been inserted.
inline void refuseStockUpdates(TestDatabase& t)
{
    if (t.onServer()) {
        t.db().Execute("CREATE FUNCTION refuse_stock_update() RETURNS trigger LANGUAGE plpgsql "
                       "AS 'BEGIN RAISE EXCEPTION ''stock locked''; END'");
        t.db().Execute("CREATE TRIGGER refuse BEFORE UPDATE ON product_table FOR EACH ROW "
                       "EXECUTE FUNCTION refuse_stock_update()");
    } else {
        t.db().Execute(
            "CREATE TRIGGER refuse BEFORE UPDATE ON product_table BEGIN SELECT RAISE(ABORT, 'stock locked'); END");
    }
}

inline void allowStockUpdates(TestDatabase& t)
{
    t.db().Execute(t.onServer() ? "DROP TRIGGER refuse ON product_table" : "DROP TRIGGER refuse");
}
