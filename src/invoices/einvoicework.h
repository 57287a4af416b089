#pragma once
// The e-invoice working data (eRACUNI, eRACUNIP, eRACPRIL) that this workstation
// wrote. The working files are shared: several workstations may be writing a series
// of e-invoices into them at the same time, and the records carry nothing that names
// their workstation. What ties them together is the e-invoice identity: an e-invoice
// is its eRACUNI record (ERACUNI:IDENTRACUN) with the lines (ERACUNIP:IDENTRACUN) and
// attachments (ERACPRIL:IDENTRACUN) of the same identity. So this workstation keeps
// the identities it wrote, per place of the working files, in a file of its own (not
// in the shared data folder), and removes only those.
//
// The main frame's invoices button removes them before the invoice list opens
// (invoices/framehooks.h).

#include <cstdint>
#include <vector>

#include <QString>

class QWidget;

namespace platform::data {
class DataContext;
}

namespace invoices {

class OwnEInvoiceWork {
public:
    // The workstation's own register file (created on the first note).
    explicit OwnEInvoiceWork(QString registerFile);
    // The default register file: in the user's local application data on this machine.
    static QString defaultRegisterFile();

    // The e-invoice writer notes an identity once its eRACUNI record was added.
    // `workingFile` is the resolved name of eRACUNI in the environment it wrote to.
    bool noteWritten(const QString& workingFile, std::uint32_t identity);
    std::vector<std::uint32_t> identities(const QString& workingFile) const;

    // Removes this workstation's e-invoices from the three working files, file by file
    // (eRACUNI, eRACUNIP, eRACPRIL), each in one transaction. A file that cannot be
    // reached for a reason other than "not found" is reported, titled " BRISANJE " and
    // the file's label, and the next file follows; an identity is forgotten once all
    // three files are rid of it. Records of other identities are never touched.
    void removeOwn(platform::data::DataContext& context, QWidget* parent = nullptr);

private:
    bool store(const QString& workingFile, const std::vector<std::uint32_t>& identities);

    QString file_;
};

}  // namespace invoices
