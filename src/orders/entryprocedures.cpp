#include "orders/entryprocedures.h"

#include "orders/orderheaderform.h"
#include "orders/orderlist.h"

namespace orders {

void installOrderWindows()
{
    installOrderLists();
    installOrderHeaderForm();
}

}  // namespace orders
