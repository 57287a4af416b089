#include "app/parts.h"

#include "codelists/entryprocedures.h"
#include "codelists/notes.h"
#include "codelists/paymentmethods.h"
#include "codelists/purposecodes.h"
#include "codelists/transactionkinds.h"
#include "codelists/unitpartnerlinks.h"
#include "codelists/warehouses.h"
#include "delivery/bulktransfer.h"
#include "delivery/invoicetransferwindow.h"
#include "delivery/noteexport.h"
#include "delivery/noteheaderform.h"
#include "delivery/notelineform.h"
#include "delivery/notelist.h"
#include "delivery/noteprintoptions.h"
#include "delivery/terminalimport.h"
#include "exchange/accountingwindow.h"
#include "invoices/fiscalsettingscheck.h"
#include "invoices/framehooks.h"
#include "invoices/customerinvoices.h"
#include "invoices/invoiceheaderform.h"
#include "invoices/invoicelist.h"
#include "invoices/paidunpaidreport.h"
#include "invoices/paymentlist.h"
#include "invoices/serviceheaderform.h"
#include "invoices/servicelineform.h"
#include "invoiceprint/printwindow.h"
#include "invoices/servicelist.h"
#include "exchange/exchangewindows.h"
#include "exchange/readings.h"
#include "orders/entryprocedures.h"
#include "partners/banks.h"
#include "partners/partnerlist.h"
#include "products/buyback.h"
#include "products/generalcalc.h"
#include "products/groupsuppliers.h"
#include "products/labels.h"
#include "products/productform.h"
#include "products/productreportfields.h"
#include "products/productwindows.h"
#include "proforma/proformaconversionwindows.h"
#include "proforma/proformalist.h"
#include "proforma/proformaprint.h"
#include "purchasing/receiptheaderform.h"
#include "purchasing/receiptlineform.h"
#include "purchasing/receiptlist.h"
#include "purchasing/receiptprintwindow.h"
#include "purchasing/transferwindow.h"
#include "purchasing/returnlist.h"
#include "purchasing/returnprint.h"
#include "reports/partnerturnover.h"
#include "reports/salesreportmenu.h"
#include "reports/productturnoverwindows.h"
#include "reports/turnoverwindows.h"
#include "shell/programsettings.h"
#include "shell/startupchecks.h"
#include "stock/fifocardwindow.h"
#include "stock/groupquantities.h"
#include "stock/openingstock.h"
#include "stock/serialnumbers.h"
#include "stock/stockcard.h"
#include "stock/stockoverview.h"
#include "stock/stockreport.h"
#include "stock/stockrebuildwindow.h"
#include "stock/supplierstock.h"
#include "stock/valuewithoutquantity.h"

namespace app {

void installParts()
{
    // The shell runs the invoices part's check of the fiscal settings at start-up.
    shell::installFiscalSettingsCheck(&invoices::KontrolaNastavitevFURS);
    // The demo firm's opening stock is posted by the stock part.
    shell::installOpeningStockPosting(&stock::prepareOpeningStock);
    // The document buttons apply the invoices part's rules (e-invoice work, advance kind).
    shell::installInvoiceHooks(invoices::frameHooks());
    codelists::installEntryProcedures();
    // The payment methods: the fiscal window's picker.
    codelists::installPaymentMethodWindows();
    partners::installBankProcedures();
    partners::installPartnerListProcedure();
    // The partner picker of the unit-partner links.
    codelists::installLinkPartnerPicker(partners::BrowseSFPARTN);
    // Product groups with their suppliers: menu, toolbar and the partner form.
    products::installEntryProcedures();
    // The general price calculator: toolbar.
    products::installGeneralCalculatorProcedure();
    products::installProductForms();
    // The delivery-note header form, which the delivery-note lists call.
    delivery::installNoteHeaderForm();
    // The delivery-note print, which the delivery-note lists call.
    delivery::installNotePrint();
    // The delivery-note line form, which the note lists' line buttons call.
    delivery::installLineForm();
    // The goods-receipt line form, which the receipt lists' line buttons call.
    purchasing::installReceiptLineForm();
    // The goods-receipt header form, and the receipt lists with their selection window.
    purchasing::installReceiptHeaderForm();
    purchasing::installEntryProcedures();
    // The receipt lists' print options (F5) and purchase reports menu (F7).
    purchasing::installReceiptPrint();
    // The receipt lists' transfers: into an issue, into another warehouse, to and from the key.
    purchasing::installReceiptTransfers();
    // The branch exchange over FTP: the receipt lists' cloud buttons and their windows.
    exchange::installExchangeProcedures();
    // The supplier returns: header and line forms, the return lists and their selection window.
    purchasing::installReturnHeaderForm();
    purchasing::installReturnLineForm();
    purchasing::installReturnEntryProcedures();
    purchasing::installReturnPrint();
    // The transfer of a delivery note into an invoice, which the note lists' button calls.
    delivery::installInvoiceTransfer();
    // The note lists' terminal import and spreadsheet export.
    delivery::installTerminalImport();
    delivery::installNoteExport();
    // The bulk transfer of delivery notes into invoices ("Prenos dobavnic v račune").
    delivery::installBulkTransfer();
    // The invoice print window, which the invoice lists and the note transfer call.
    invoiceprint::installInvoicePrint();
    // The invoice header form, which the invoice lists call.
    invoices::installInvoiceHeaderForm();
    // The service-invoice header and line forms, which the service-invoice list calls.
    invoices::installServiceHeaderForm();
    invoices::installServiceLineForm();
    // The catalogue's reports that the product lists call by name.
    products::installCatalogueReports();
    // Shelf labels: the product lists' and the marker lists' buttons.
    products::installLabelProcedures();
    // Delivery notes: the selection window (menu, the toolbar's "...") and the toolbar's list.
    delivery::installEntryProcedures();
    // Issued invoices: the selection window (menu, the toolbar's "...") and the toolbar's list.
    invoices::installEntryProcedures();
    // The register of invoice copies, the invoice print settings and the invoices of one
    // customer (menu, and the partner list's F9).
    invoices::installCustomerInvoiceProcedures();
    // Service invoices: the selection window (menu, toolbar) and its list.
    invoices::installServiceProcedures();
    // The product pickers, the stock-card choice and the marker lists of products.
    products::installProductWindows();
    // Serial numbers: the stock card's and the line forms' lists, the product list's
    // button and the register of the main menu.
    stock::installSerialNumberWindows();
    // The buy-back register: menu "BuyBack sistem".
    products::installBuyBackProcedures();
    // The product stock card: the stock-card choice, the product and document lists.
    stock::installStockCard();
    // The product list's stock reconstruction (F10).
    stock::installStockRebuild();
    // Main menu "Zbir izdelkov po skupinah".
    stock::installGroupQuantities();
    // Main menu "Kartica po FIFO metodi".
    stock::installFifoCard();
    // Main menu "Pregled zalog".
    stock::installStockOverview();
    // The stock overview's stock report.
    stock::installStockReport();
    // Products without quantity but with stock value, for the stock overview.
    stock::installValueWithoutQuantity();
    // Main menu "Pregled in izpis zalog za izbranega dobavitelja".
    stock::installSupplierStock();
    // Invoice payments: menu "Pregled plačani - neplačani računi", the payment form and the
    // paid and unpaid invoice reports that the payments list starts.
    invoices::installPaymentProcedures();
    invoices::installPaidUnpaidReports();
    // Supplier orders: the selection window (menu, the toolbar's "..."), the lists and what they call.
    orders::installOrderWindows();
    // The sales-report menu of the invoice lists (" &OSTALO").
    reports::installSalesReportMenu();
    // Main menu: turnover by representative, of all partners and by product.
    reports::installTurnoverWindows();
    reports::installProductTurnoverWindows();
    reports::installPartnerTurnoverWindows();
    // Pro-forma invoices: the selection window (menu, the toolbar's "..."), the toolbar's
    // pro-forma list and the advance-invoice list.
    proforma::installEntryProcedures();
    // Its stock check and its conversion into a delivery note (F7, F8).
    proforma::installConversionWindows();
    // Its print (F5).
    proforma::installProformaPrint();
    // Main menu: the accounting program's files ("Prenos v DK in DDV za Borvek").
    exchange::installAccountingExport();
    // Main menu: the handheld-terminal readings ("Pregled odčitkov").
    exchange::installReadingProcedures();
    // The pickers of the settings window.
    shell::ProgramSettingsWindows& settingsWindows = shell::programSettingsWindows();
    settingsWindows.warehousePicker = codelists::BrowseSFENOTE;
    settingsWindows.kindPicker = codelists::BrowseSFVRPROM;
    settingsWindows.wholesaleKindPicker = codelists::BrowseSFVRPROMVELE;
    settingsWindows.purposeCodePicker = codelists::PregledKodNamenov;
    settingsWindows.notePicker = codelists::BrowseSFOPOMBE;
}

}  // namespace app
