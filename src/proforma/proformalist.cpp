/*
 * Builds the list windows of pro-forma and advance invoices: headers above, the highlighted
 * header's lines below, with the buttons that print, copy or edit them. open() takes the document
 * context from the window's values, then declare() describes the header list and, as its last
 * step, has declareLines() describe the lines. Forms and other windows are called by name and
 * receive the highlighted header by value through handDocument(). The figures kept in totals_ and
 * the records read through related_ outlive a single repaint, so the code drops them after a call
 * that may have changed their data. ProformaListView wraps one list of a given kind, and
 * installEntryProcedures() makes the windows callable.
 */
#include "proforma/proformalist.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "invoices/invoicesublists.h"
#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/ui/listview.h"
#include "proforma/proformaheaderform.h"
#include "proforma/proformalineform.h"
#include "proforma/proformamail.h"
#include "proforma/proformaselection.h"
#include "shell/documentstrip.h"
#include "shell/globals.h"
#include "shell/recordlookup.h"

namespace proforma {

using namespace platform::data;
using namespace platform::ui;

namespace {

// The result is a pointer so that a caller can test for a window that is not installed, as
// runHeaderForm() does before calling through it.
const WindowProcedure* installed(const QString& name)
{
    return shell::windowProcedure(name);
}

// Only the value 1 counts as transferred; 0 or any other number leaves the header uncoloured by
// this mark.
bool transferred(const Record& header)
{
    return header.integer(u"PRENOSNARACUN") == 1;
}

// The field is null for columns whose text comes from another table; such a column must be given a
// relatedBy() source afterwards.
ListColumn col(const char* heading, const char* field, const char* picture, int width)
{
    return shell::unitColumn(heading, field, picture, width);
}

// A header column coloured by the transfer (and, on the number, the closing) mark.
CellColours headerColours(const Record& r, bool number)
{
    // The transfer is tested first and so wins over the closing: a header with PRENOSNARACUN 1 and
    // STATUS Z gets kTransferred even in the number column. Without either mark the colours stay
    // as default-constructed.
    CellColours c;
    if (transferred(r))
        c.foreground = c.selectedForeground = colours::kTransferred;
    else if (number && r.text(u"STATUS").trimmed() == u"Z")
        c.foreground = c.selectedForeground = colours::kClosed;
    return c;
}

// The flag is captured by value because the lambda runs when cells are painted, long after this
// call has returned.
ListColumn coloured(ListColumn c, bool number = false)
{
    c.colours = [number](const Record& r) { return headerColours(r, number); };
    return c;
}

// Marks a carried line by its background, where the headers use the text colour. The selected
// background is set too, so the mark also shows on the highlighted line.
ListColumn carriedColoured(ListColumn c)
{
    c.colours = [](const Record& r) {
        CellColours cc;
        if (isCarried(r))
            cc.background = cc.selectedBackground = colours::kCarriedLine;
        return cc;
    };
    return c;
}

}  // namespace

// Writes the five parts of the document key that handedDocument() reads back; the two must use the
// same keys. Enota and VrstaPrometa go in as int and are narrowed to 16 bits again on the way out.
void handDocument(QVariantMap& values, const DocumentId& id)
{
    values.insert(handkey::VrstaProdaje, id.vrstaProdaje);
    values.insert(handkey::OznakaDokumenta, id.oznakaDokumenta);
    values.insert(handkey::Enota, int(id.enota));
    values.insert(handkey::VrstaPrometa, int(id.vrstaPrometa));
    values.insert(handkey::StevilkaDokumenta, id.stevilkaDokumenta);
}

// Only the document number decides whether a document was handed over, so removing that one key is
// enough to say "none"; runHeaderForm() relies on this before an insert. Other absent keys come
// back as empty text or 0.
std::optional<DocumentId> handedDocument(const QVariantMap& values)
{
    if (!values.contains(handkey::StevilkaDokumenta))
        return std::nullopt;
    // The values are matched to the members of DocumentId by position, and the order differs from
    // the one in handDocument(): Enota stands before OznakaDokumenta here.
    return DocumentId{values.value(handkey::VrstaProdaje).toString(),
                      static_cast<std::uint16_t>(values.value(handkey::Enota).toInt()),
                      values.value(handkey::OznakaDokumenta).toString(),
                      static_cast<std::uint16_t>(values.value(handkey::VrstaPrometa).toInt()),
                      values.value(handkey::StevilkaDokumenta).toInt()};
}

// Completed here, ahead of the constructor, because make_unique and the reads through related_
// need the full type.
struct ProformaList::Related : shell::RelatedRecords {};

// The constructor only names the tables the list works with; the declaration waits for open(),
// since it depends on the values the window was called with.
ProformaList::ProformaList(WindowContext& context, ListKind kind)
    : ctx_(context),
      kind_(kind),
      headers_(context, {QStringLiteral("SFPARTN"), QStringLiteral("SFPRODAJ"), QStringLiteral("SFPTT"),
                         QStringLiteral("ARTIKLI"), QStringLiteral("SFEM"), QStringLiteral("SFENOTE"),
                         QStringLiteral("SFVRPROM")}),
      related_(std::make_unique<Related>())
{
}

// close() tests for an open list itself, so destroying a list that was already closed does nothing
// more.
ProformaList::~ProformaList()
{
    close();
}

// The record is read through related_, so a partner changed in another window shows only after
// related_->forget().
std::optional<Record> ProformaList::partnerOf(const Record& header) const
{
    return related_->read(ctx_.data(), QStringLiteral("SFPARTN"), QStringLiteral("SFPARTN:SIFRAKLJUC"),
                          {{QStringLiteral("SIFRA"), header.value(u"PARTNER")}});
}

// Empty when the strip found no record for the document kind.
QString ProformaList::kindTitle() const
{
    return strip_.kind ? strip_.kind->text(u"NAZIVDOKUMENTA") : QString();
}

// Returns false for a list that is already open and leaves it untouched. The order matters: the
// strip texts need context_, and declare() needs both context_ and oneDocument_, so all three are
// filled before it.
bool ProformaList::open()
{
    if (headers_.isOpen())
        return false;
    context_ = shell::DocumentContext::from(ctx_.values);
    strip_ = codelists::DocumentStripTexts::read(ctx_.data(), context_, context_.enota);
    oneDocument_ = shell::oneDocumentOf(ctx_.values);
    declare();
    return headers_.openAtEnd(decl_);
}

void ProformaList::close()
{
    if (headers_.isOpen())
        headers_.close();
}

// Empty when there is no header controller or no highlighted row. The controller is tested first
// because the row number is asked of it. Callers take an empty result as a reason to refuse the
// action.
std::optional<DocumentId> ProformaList::highlightedDocument() const
{
    if (!headers_ || headers_->highlighted() < 0)
        return std::nullopt;
    return DocumentId::of(headers_->rowRecord(headers_->highlighted()));
}

// Works out the totals from the stored lines for the highlighted document. Editing a line leaves
// the document's key as it was, so code that changes lines must call totals_.forget() to have them
// worked out anew. The rounding depends on whether this is the toolbar's list.
const Totals& ProformaList::totals()
{
    return totals_.of(highlightedDocument(), [this](const DocumentId& id) {
        return storedTotals(ctx_.data(), id, listRounding(kind_ == ListKind::Toolbar));
    });
}

// The test for a highlighted document comes first because rowRecord() below needs a valid row
// number. The proposal combines that header with its totals and the higher VAT rate from the
// globals.
std::optional<AdvanceProposal> ProformaList::advanceProposalOfHighlighted()
{
    if (!highlightedDocument())
        return std::nullopt;
    const Decimal higher = shell::globals().VisjaStopnjaDDV;
    return advanceProposal(headers_->rowRecord(headers_->highlighted()), totals(), higher);
}

// A button that hands the highlighted header (by value) to a window called by name,
// disabled until the window is installed; the list is read again afterwards.
ListExtraButton ProformaList::handOver(QString caption, QString procedure, int key, QString tip,
                                       std::function<void(QVariantMap&)> more, bool focusesRows)
{
    // The first function runs before the call and may refuse it by returning false; the second
    // runs after the called window is done.
    return shell::handOverButton(
        {.caption = std::move(caption),
         .procedure = std::move(procedure),
         .tip = std::move(tip),
         .key = key,
         .focusesRows = focusesRows},
        [this, more = std::move(more)](ListController& list) {
            const std::optional<DocumentId> id = highlightedDocument();
            if (!id)
                return false;
            // The list's context goes in first, then the document, and the button's own values
            // last, so what "more" adds stands over anything put there before it.
            QVariantMap& values = list.context().values;
            context_.copyInto(values);
            handDocument(values, *id);
            if (more)
                more(values);
            return true;
        },
        [this](ListController& list) {
            // The called window may have changed the header, its lines or a partner. Both stores
            // are dropped before the refresh, or the repainted rows would still show the old data.
            totals_.forget();
            related_->forget();
            list.refresh();
        });
}

namespace {

// A text over a region with a pointing hand: grey, white while the mouse is over it;
// a click opens the list's last PDF mail.
class MailLink : public QLabel {
public:
    MailLink(const QString& text, ListController& list, QWidget* parent) : QLabel(text, parent), list_(list)
    {
        setCursor(Qt::PointingHandCursor);
        setColour(kRest);
    }

    static constexpr QRgb kRest = qRgb(102, 102, 102);
    static constexpr QRgb kOver = qRgb(255, 255, 255);

protected:
    void enterEvent(QEnterEvent* event) override
    {
        setColour(kOver);
        QLabel::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        setColour(kRest);
        QLabel::leaveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The click counts on release and only inside the label, so pressing and then dragging
        // away cancels it. Other mouse buttons do nothing here.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            openLastMail(list_.context().values, list_.context().window);
        QLabel::mouseReleaseEvent(event);
    }

private:
    // Changes only the text colour in a copy of the palette; setPalette() then has the label
    // repainted.
    void setColour(QRgb colour)
    {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, QColor(colour));
        setPalette(p);
    }
    // Held by reference, so the controller must outlive the label.
    ListController& list_;
};

// Only describes the panel; the widgets are made when make is called. The text is therefore
// captured by value and not by reference.
ListPanel mailLinkPanel(const QString& text)
{
    ListPanel panel;
    panel.make = [text](ListController& list) {
        // The box is created without a parent, so the caller of make has to take it over; the link
        // is its child and is deleted with it.
        auto* box = new QWidget;
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        auto* link = new MailLink(text, list, box);
        link->setObjectName(QStringLiteral("PdfEmailLink"));
        row->addWidget(link);
        // The stretch takes up the rest of the row, which keeps the link at the left and the area
        // that reacts to the mouse close to its text.
        row->addStretch(1);
        return box;
    };
    return panel;
}

}  // namespace

// Fills decl_ for the kind of list. The selection and toolbar lists share the pro-forma columns
// and buttons with small differences, while the advance list drops the colours and most of the
// buttons.
void ProformaList::declare()
{
    const bool selection = kind_ == ListKind::Selection;
    const bool advance = isAdvance();
    ListDeclaration& d = decl_;
    d.procedure = selection ? names::kSelectionList : advance ? names::kAdvanceList : names::kToolbarList;
    d.title = advance ? texts::kAdvanceTitle : texts::kTitle;
    d.file = QStringLiteral("DOKUMENT");
    d.keepsPosition = selection || advance;  // the toolbar's twin keeps no place
    // The order is given the address of context_, not a copy, so context_ must stay in place for
    // as long as the list uses this order.
    d.sortOrders = {shell::documentGroupOrder(&context_)};
    if (oneDocument_)
        d.storeFilter = [n = oneDocument_] { return shell::oneDocumentFilter(n); };
    if (!advance)
        d.selectedColour = colours::kSelectedHeader;

    // Makes a column source that finds the partner by the header's PARTNER code and returns one
    // field of that record.
    auto partnerValue = [this](const char* field) {
        return shell::relatedValue(*related_, "SFPARTN", "SFPARTN:SIFRAKLJUC", "SIFRA", "PARTNER", field);
    };
    // Two lookups are needed: header to partner, then the partner's country and post number to the
    // post office. Both parts of the second key come from the partner, and a miss at either step
    // gives an empty cell.
    auto town = [this](DataContext& data, const Record& header) -> Value {
        const auto partner = partnerOf(header);
        if (!partner)
            return Value{};
        const auto post = related_->read(data, QStringLiteral("SFPTT"), QStringLiteral("SFPTT:STEVILKAKLJUC"),
                                         {{QStringLiteral("OZNAKADRZAVE"), partner->value(u"DRZAVA")},
                                          {QStringLiteral("POSTNASTEVILKA"), partner->value(u"POSTNASTEVILKA")}});
        return post ? post->value(u"NAZIVPOSTE") : Value{};
    };
    // The header list's colours are the pro-forma lists'; the advance list keeps the defaults.
    auto paint = [advance](ListColumn c, bool number = false) { return advance ? c : coloured(std::move(c), number); };
    auto sorted = [selection](ListColumn c, const char* key) { return shell::sortedBy(std::move(c), selection, key); };
    auto byValue = [selection](ListColumn c) { return shell::sortedByValue(std::move(c), selection); };
    const platform::ui::RelatedField customer = shell::partnerNameOrder("DOK");
    const platform::ui::RelatedField author = shell::authorNameOrder("DOK");
    // The menu's list sorts by every heading, the toolbar's by none.
    d.sortsColumnsByValue = selection && !advance;
    std::vector<ListColumn>& cols = d.columns;
    // The selection list has the extra Naslov column of width 80 and narrower neighbours: Kupec is
    // 106 there against 164 in the other two lists, and the place 79 against 118.
    const bool wide = !selection;
    cols.push_back(
        paint(sorted(col("Številka", "DOK:STEVILKADOKUMENTA", "@n_8", wide ? 36 : 32).aligned(Qt::AlignRight),
                     "DOK:ENOTASTEVILKAKLJUC"),
              true));
    cols.push_back(paint(sorted(col("Datum", "DOK:DATUMDOKUMENTA", "@d06.b", wide ? 51 : 44).aligned(Qt::AlignRight),
                                "DOK:DATUMKLJUC")));
    cols.push_back(paint(col("Kupec", nullptr, "@s40", wide ? 164 : 106)
                             .relatedBy(partnerValue("NAZIV"))
                             .sortedByRelated(customer, selection)));
    if (selection)
        cols.push_back(col("Naslov", nullptr, "@s40", 80)
                           .relatedBy(partnerValue("NASLOV"))
                           .sortedByRelated(shell::partnerFieldOrder("DOK", "NASLOV")));
    // The address, place and telephone columns do not go through paint(), so they keep the default
    // colours even when the header is transferred.
    cols.push_back(col("Pošta - kraj", nullptr, "@s40", wide ? 118 : 79)
                       .relatedBy(town)
                       .sortedByComputed(ComputedOrder::Text, selection));
    cols.push_back(col("Telefon", nullptr, "@s30", wide ? 66 : 58)
                       .relatedBy(partnerValue("TELEFON"))
                       .sortedByRelated(shell::partnerFieldOrder("DOK", "TELEFON"), selection));
    cols.push_back(paint(col(selection ? "Predračun izdelal(a)" : "Izdelal(a)", nullptr, "@s30", 126)
                             .relatedBy(shell::authorName(*related_))
                             .sortedByRelated(author, selection)));
    cols.push_back(paint(byValue(col("Prenos", "DOK:PRENOSNARACUN", "@n1", 28).aligned(Qt::AlignCenter))));
    cols.push_back(paint(col("Status", "DOK:STATUS", "@s1", 4).aligned(Qt::AlignCenter)));
    // The prepayment's date and amount are kept in STEVILKADN and TECAJVALUTE, whatever those
    // field names suggest; the pictures show them as a date and as a number with two decimals.
    if (kind_ == ListKind::Toolbar) {
        cols.push_back(col("Datum predplačila", "DOK:STEVILKADN", "@D6.", 24));
        cols.push_back(col("Znesek predplačila", "DOK:TECAJVALUTE", "@N-11.`2", 44).aligned(Qt::AlignRight));
    }

    shell::setFormButtons(d, {}, [this] { return headerForm(); });
    // The form primes a new header itself, in the context it is handed.
    d.primesInsert = false;
    d.form = [this](WindowContext& context, Request request, Continuation done) {
        runHeaderForm(context, request, std::move(done));
    };

    // Puts the quantity in as 0, replacing one that an earlier call may have left in the shared
    // values.
    const auto stockCheckZero = [](QVariantMap& values) { values.insert(QStringLiteral("GLO:KOLICINA"), 0); };
    const auto markedLines = [this](QVariantMap& values) {
        QVariantList marked;
        lines().forEachMarked(
            [&marked](const ListRow& row) { marked.push_back(qlonglong{row.record.integer(u"POSTAVKADOKUMENTA")}); });
        values.insert(QStringLiteral("Glo:OznaceniZapisi"), marked);
    };
    // Fills in the proposed advance for the called window. Without a proposal it adds nothing, and
    // the window is still called. Decimals travel as text, which keeps them exact, and predplacilo
    // goes under the key named Popust.
    const auto proposal = [this](QVariantMap& values) {
        const auto p = advanceProposalOfHighlighted();
        if (!p)
            return;
        values.insert(handkey::Datum, qlonglong{p->datum});
        values.insert(handkey::Popust, QString::fromStdString(p->predplacilo.toString()));
        values.insert(handkey::Znesek, QString::fromStdString(p->znesek.toString()));
        values.insert(handkey::StopnjaAvansa, p->stopnjaAvansa);
    };
    if (advance) {
        // The key in a caption's brackets is plain text, separate from the Qt key passed beside
        // it; a change to one has to be made in the other as well.
        d.extraButtons = {
            handOver(QStringLiteral("  IZPIS  [F5]"), names::kAdvancePrint, Qt::Key_F5,
                     QStringLiteral("Izpis avansnega računa")),
            handOver(QStringLiteral(" IZPIS v PDF (in e-mail)"), names::kAdvancePdfMail, 0,
                     QStringLiteral("Izvoz podatkov avansnega računa v PDF datoteko")),
        };
    } else {
        d.extraButtons = {
            handOver(selection ? QStringLiteral("  IZPIS     [F5]") : QStringLiteral("        IZPIS  [F5]"),
                     names::kPrint, Qt::Key_F5, QStringLiteral("Izpis predračuna")),
            handOver(QStringLiteral(" IZPIS v PDF (in e-mail)"), names::kPdfMail, 0,
                     QStringLiteral("Izvoz podatkov predračuna v PDF datoteko")),
            handOver(selection ? QStringLiteral("KONTROLA ZALOG   [F7]") : QStringLiteral("KONTROLA ZALOG  [F7]"),
                     names::kStockCheck, Qt::Key_F7, {}, stockCheckZero, selection),  // the twin's keeps the focus
            handOver(
                selection ? QStringLiteral("  V DOBAVNICO          [F8]") : QStringLiteral("  V DOBAVNICO     [F8]"),
                names::kIntoNote, Qt::Key_F8, {}),
            handOver(selection ? QStringLiteral("  V NAROČILO    [F10]") : QStringLiteral(" V NAROČILO    [F10]"),
                     names::kIntoOrder, Qt::Key_F10,
                     selection ? QString() : QStringLiteral("Prenos izbranih izdelkov v naročilo dobavitelju"),
                     markedLines),
            {.caption = QStringLiteral("Info"),
             .action =
                 [this](ListController&) {
                     platform::showMessage(texts::kInfoTitle, texts::kInfoText, platform::MessageIcon::Information,
                                           {QStringLiteral("Zapri")}, 1, ctx_.window);
                 }},
        };
        // Only the toolbar's list can turn a pro-forma into an advance invoice; the button comes
        // last, after Info.
        if (kind_ == ListKind::Toolbar)
            d.extraButtons.push_back(handOver(QStringLiteral(" V AVANSNI RAČUN"), names::kIntoAdvance, 0,
                                              QStringLiteral("Prenos predračuna v avansni račun ..."), proposal));
    }
    d.panel = mailLinkPanel(selection ? mailtexts::kLink : mailtexts::kTwinLink);
    // Must come after decl_.procedure is set above, because declareLines() names its own list from
    // it.
    d.children = {declareLines()};
    d.childrenBelow = true;
}

// Describes the list of lines under the headers. Marking, sorting by headings and the carried-line
// colour are all switched off together for advance invoices.
ListDeclaration ProformaList::declareLines()
{
    const bool selection = kind_ == ListKind::Selection;
    const bool advance = isAdvance();
    ListDeclaration d = shell::documentLinesList(decl_.procedure);
    if (!advance) {
        // The marks made here are what the button for the supplier's order collects; the advance
        // list has no such button and so no marker.
        d.marker = true;
        d.markAllCaption = selection ? QStringLiteral(" IZBERI VSE") : QStringLiteral("  IZBERI VSE");
        if (!selection)
            d.markAllTip = QStringLiteral("Izberite vse izdelke na predračunu  (Ctrl-A)");
        d.selectedColour = colours::kSelectedLine;
    }
    auto paint = [advance](ListColumn c) { return advance ? c : carriedColoured(std::move(c)); };
    // The marker lists sort their lines by a click on a heading that a key of the lines
    // orders within one pro-forma: the line number and the VAT rate (by its code).
    auto sorted = [advance](ListColumn c, const char* key) { return shell::sortedBy(std::move(c), !advance, key); };
    // The other columns of the lines' own fields sort by their values.
    auto byValue = [advance](ListColumn c) { return shell::sortedByValue(std::move(c), !advance); };
    std::vector<ListColumn>& cols = d.columns;
    cols.push_back(paint(
        sorted(col(selection ? "Zap.st." : "Zap.št.", "DOKPROME:POSTAVKADOKUMENTA", advance ? "@n_6" : "@n_6~ .~", 26)
                   .aligned(Qt::AlignRight),
               "DOKPROME:ENOTASTEVILKAKLJUC")));
    cols.push_back(paint(byValue(col("Naziv izdelka - storitve", "DOKPROME:NAZIV", "@s60", selection ? 154 : 144))));
    cols.push_back(paint(byValue(col("Koda izdelka", "DOKPROME:EAN", "@S13B", 55))));
    cols.push_back(paint(byValue(col("Količina", "DOKPROME:KOLICINA", "@n-12`3B", 45).aligned(Qt::AlignRight))));
    // The unit's name is looked up through the product and is not a field of the line, so this
    // column sorts by its computed text instead of by a stored value.
    ListColumn unit = invoices::productUnitColumn(*related_, shell::listCharacters(38));
    unit.heading = QStringLiteral("Naziv EM");
    cols.push_back(paint(std::move(unit).sortedByComputed(ComputedOrder::Text, !advance)));
    cols.push_back(paint(byValue(
        col("Cena brez DDV", "DOKPROME:PRODAJNACENABREZDDV", "@N-15`4", selection ? 50 : 54).aligned(Qt::AlignRight))));
    cols.push_back(paint(
        byValue(col("Popust", "DOKPROME:POPUSTIRABATI", "@N-9`2~ %~", selection ? 36 : 35).aligned(Qt::AlignRight))));
    // Price with VAT and VAT rate are prepared first because the lists place them in opposite
    // order: the advance list shows the rate and then the price, the others the price and then the
    // rate.
    const ListColumn gross =
        byValue(col("Cena z DDV", "DOKPROME:PRODAJNACENAZDDV", "@n-15`2", selection ? 50 : 54).aligned(Qt::AlignRight));
    const ListColumn rate = col("DDV", "DOKPROME:STOPNJADDV", "@n8`2~ %~", 32).aligned(Qt::AlignRight);
    if (advance) {
        cols.push_back(rate);
        cols.push_back(gross);
    } else {
        cols.push_back(paint(gross));
        cols.push_back(paint(byValue(rate)));
    }
    // From here on the columns are not painted, so the background of a carried line ends before
    // them.
    cols.push_back(byValue(col("Ura zapisa", "DOKPROME:URAZAPISA", "@t1", selection ? 19 : 20)));
    cols.push_back(byValue(col("Številka dokumenta", "DOKPROME:STEVILKADOKUMENTA", "@n_8", 32)));
    cols.push_back(byValue(col("Vrsta prodaje", "DOKPROME:VRSTAPRODAJE", "@s1", 4)));
    cols.push_back(byValue(col("Oznaka dokumenta", "DOKPROME:OZNAKADOKUMENTA", "@s1", 4)));
    cols.push_back(byValue(col("Vrsta prometa", "DOKPROME:VRSTAPROMETA", "@n2", 8)));
    cols.push_back(byValue(col("Skladišče", "DOKPROME:ENOTA", "@n6", 24)));

    // The last function ties the line buttons to a highlighted header: without one there is no
    // document that a line could belong to.
    shell::setLineFormButtons(
        d, {.close = QString()}, [this] { return lineForm(); }, [this] { return highlightedDocument().has_value(); });
    d.primesInsert = false;
    d.form = [this](WindowContext& context, Request request, Continuation done) {
        shell::callFormByName(
            lineForm(), context, request,
            [this](QVariantMap& values) {
                // The header is looked up again at the moment of the call, and the call is refused
                // if none is highlighted. After the form only the totals are dropped; the records
                // read through related_ are kept.
                const std::optional<DocumentId> id = highlightedDocument();
                if (!id)
                    return false;
                context_.copyInto(values);
                handDocument(values, *id);
                return true;
            },
            [this] { totals_.forget(); }, std::move(done));
    };
    // The stock card of the highlighted line's product: its code goes with the call.
    ListExtraButton card = shell::handOverButton(
        {.caption = selection ? QStringLiteral("KARTICA IZDELKA   [F9]") : QStringLiteral("KARTICA IZDELKA  [F9]"),
         .procedure = names::kStockCard,
         .tip = QStringLiteral("Vpogled kartice označenega izdelka"),
         .key = Qt::Key_F9,
         .focusesRows = true},
        [](ListController& list) {
            // This function agrees to the call without testing for a row itself; needsRow, set
            // below, ties the button to a highlighted line.
            shell::handLineProduct(list);
            return true;
        });
    card.needsRow = true;
    d.extraButtons = {card};
    invoices::LineTotalsLayout layout{.countTip = QStringLiteral("Število postavk dokumenta"),
                                      .countWidth = 6,
                                      .countPicture = QStringLiteral("@n6.B"),
                                      .netPrompt = QStringLiteral("Skupaj :"),
                                      .grossPrompt = QStringLiteral("z  DDV:"),
                                      .moneyPicture = QStringLiteral("@n-13`2")};
    if (!advance)
        layout.lead = [](QWidget& panel, QHBoxLayout& row) {
            // The small box and its text explain the colour of carried lines, so they appear only
            // where that colour is used. The box's colour is written out here and does not follow
            // a change to colours::kCarriedLine. Both labels belong to the panel, which deletes
            // them.
            auto* box = new QLabel(&panel);
            box->setFixedSize(18, 12);
            box->setStyleSheet(
                QStringLiteral("background-color: rgb(211,233,233); border: 1px solid rgb(128,128,128);"));
            auto* legend = new QLabel(texts::kLegend, &panel);
            legend->setStyleSheet(QStringLiteral("color: rgb(128,128,128);"));
            row.addWidget(box);
            row.addWidget(legend);
        };
    d.panel = invoices::lineTotalsPanel(layout, [this] {
        // The panel asks for the figures through this function, and they are copied out at once,
        // so no reference to the kept totals survives a later forget().
        const Totals& t = totals();
        return invoices::InvoiceTotals{t.lines, t.net, t.gross};
    });
    return d;
}

// Goes through the header controller instead of calling runHeaderForm() directly, so the request
// takes the controller's own path.
void ProformaList::callHeaderForm(Request request, Continuation done)
{
    headers_->callForm(request, std::move(done));
}

void ProformaList::callLineForm(Request request, Continuation done)
{
    lines().callForm(request, std::move(done));
}

// The header form with the list's context and the highlighted header by value; after a
// pro-forma's saved insert or change the total discount is carried into the lines when
// it differs from the one the form answered it opened with.
void ProformaList::runHeaderForm(WindowContext& context, Request request, Continuation done)
{
    // A form that is not installed is answered as Cancelled, so the caller's continuation still
    // runs. The continuation itself may be empty and is tested before each use.
    const WindowProcedure* form = installed(headerForm());
    if (!form) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    context_.copyInto(context.values);
    // Clears what an earlier call may have left. After an insert that was given up, an old number
    // would pass for the new document, and an old discount would pass for the form's answer and
    // could start a repricing.
    context.values.remove(handkey::StevilkaDokumenta);
    context.values.remove(handkey::PopustDokumentaPrej);
    if (request != Request::Insert) {
        // A change, view or delete needs a highlighted header; an insert goes on without one and
        // leaves the number unset.
        const std::optional<DocumentId> id = highlightedDocument();
        if (!id) {
            if (done)
                done(Response::Cancelled);
            return;
        }
        handDocument(context.values, *id);
    }
    // The form answers later, and the list may be closed by then. The weak pointer lets the answer
    // detect this before it touches a member; in that case only the caller's continuation is run.
    std::weak_ptr<int> alive = headers_->lifetime();
    (*form)(context, request, [this, &context, request, alive, done = std::move(done)](Response r) mutable {
        if (alive.expired()) {
            if (done)
                done(r);
            return;
        }
        // Dropped whatever the response was, before anything else is decided.
        totals_.forget();
        related_->forget();
        const std::optional<DocumentId> id = handedDocument(context.values);
        // A view or a delete can complete too, but only a saved insert or change may have altered
        // the discount that the lines have to follow.
        const bool saved = r == Response::Completed && (request == Request::Insert || request == Request::Change);
        // take() also removes the value, so it cannot reach a later call. An absent key gives a
        // null text, which below means that the form reported no earlier discount and nothing is
        // repriced.
        const QString before = context.values.take(handkey::PopustDokumentaPrej).toString();
        if (isAdvance() || !id || !saved || before.isNull()) {
            if (done)
                done(r);
            return;
        }
        // A discount text that cannot be parsed counts as 0.
        repriceAfterHeaderForm(context, *id, saved, Decimal::parse(before.toStdString()).value_or(Decimal()),
                               [this, alive, r, done = std::move(done)](bool repriced) {
                                   // Repricing also finishes later, so the list's lifetime is
                                   // tested a second time. The caller gets the form's own
                                   // response, whether or not the lines were repriced.
                                   if (repriced && !alive.expired())
                                       totals_.forget();
                                   if (done)
                                       done(r);
                               });
    });
}

// --- the window ---------------------------------------------------------------------------------

ProformaListView::ProformaListView(WindowContext& context, ListKind kind, QWidget* parent)
    : ListWindow(context, parent), list_(adopt(std::make_unique<ProformaList>(context, kind)))
{
    // The list is already in the window's hands through adopt(), so the function passed to build()
    // below may refer to it and fetch the header controller when asked.
    ProformaList& l = *list_;
    // The kind before the warehouse's type, each field with its tip.
    shell::DocumentStripLayout strip = shell::wordedStrip();
    strip.kindBeforeType = true;
    strip.warehouseTip = QStringLiteral("Šifra skladišča, v katerem so izdelki");
    strip.nameTip = QStringLiteral("Naziv (ime) skladišca");
    strip.kindTip = QStringLiteral("Vrsta prometa - transakcije v trgovini");
    strip.descriptionTip = QStringLiteral("Opis prometa");
    // The toolbar's twin in its own font.
    if (kind == ListKind::Toolbar)
        setFont(QFont(QStringLiteral("Verdana"), font().pointSize()));
    build(shell::documentListWindow(
        l,
        {.title = l.isAdvance() ? texts::kAdvanceTitle : texts::kTitle,
         .strip = strip,
         .namePrompt = QStringLiteral("Naziv dokumenta:"),
         .nameWidth = 25,
         .nameTip = QStringLiteral("Naziv dokumenta - za izpis dokumentov (npr. PREVZEM, RAČUN..)")},
        [&l]() -> ListController& { return l.headers(); }));
}

// --- starting ------------------------------------------------------------------------------------

namespace {

// Pairs each of the two pro-forma lists' names with its kind, for starting and for installing
// alike. The advance list is not part of the pair and is installed on its own below.
const shell::TwinListWindows<ProformaListView, ListKind> kLists{names::kSelectionList, ListKind::Selection,
                                                                names::kToolbarList, ListKind::Toolbar};

}  // namespace

// Passes the values on to kLists, which knows both windows of the pair.
bool startBrowseDOKUMENTpredracun(const QVariantMap& values)
{
    return kLists.start(values);
}

// Has to run before the lists are used: their forms are looked up by name at the time of the call,
// and a header form not yet installed makes runHeaderForm() answer Cancelled.
void installEntryProcedures()
{
    kLists.install(ProformaSelection::kProcedure, &startIzborDokumSkladiscaPredracun);
    installHeaderForms();
    installLineForms();
    shell::installEntryProcedure(names::kAdvanceList, listWindowFactory<ProformaListView>(ListKind::Advance));
}

}  // namespace proforma
