/*
 * Gathers the install functions of the order windows behind one call. The header and line forms,
 * for instance, register under their procedure names, and callers look them up by those names.
 */
#include "orders/entryprocedures.h"

#include "orders/orderheaderform.h"
#include "orders/orderlineform.h"
#include "orders/orderprint.h"
#include "orders/proposals.h"
#include "orders/proposaltransfer.h"
#include "orders/receipttransferwindow.h"
#include "orders/terminalimport.h"
#include "orders/orderlist.h"

namespace orders {

void installOrderWindows()
{
    installOrderLists();
    installOrderHeaderForm();
    installOrderLineForm();
    installOrderTerminalImport();
    installOrderPrint();
    installReceiptTransfer();
    installProposals();
    installProposalTransfer();
}

}  // namespace orders
