/*
 * Carries the window's requests to the records archive and brings the answers back as plain
 * structs. Signing, finding, paging and listing all go through WithArchive, which opens the
 * archive at Location(), runs the given work and closes it again, with a fault ending up in the
 * struct's error. The lambdas fill the result by reference, so a fault halfway can leave part of
 * it filled, and callers should look at error first. The choice of archive itself is kept in the
 * SheetStore.
 */
#include "ui/sheet_files/archive.h"

#include "records/altered.h"
#include "records/listing.h"
#include "records/signing.h"
#include "sheets/sheet_file.h"
#include "ui/sheet_files/store.h"
#include "ui/sheet_files/text.h"

namespace ui {

namespace {

// runs with the archive open, and turns every fault of the archive or of the sheet into the
// text of error. Only signing makes a new archive.
template <typename Work>
void WithArchive(const QString& location, QString& error, Work&& work, bool create = false)
{
    try {
        // The archive lives only for this block, so work must copy or move out what it needs and
        // keep no reference to it.
        const std::unique_ptr<records::Archive> archive =
            records::OpenArchive(location.toStdString(), create);
        work(*archive);
    } catch (const records::ArchiveError& e) {
        // A database's message can quote the connection string, so passwords are taken out before
        // the text reaches the window.
        error = Text(records::WithoutPasswords(e.what(), location.toStdString()));
    } catch (const sheets::InputError& e) {
        error = Text(e.what());
    }
}

} // namespace

QString SheetArchive::Location() const
{
    return Text(records::ChosenLocation(m_store.ArchiveSetting().toStdString()));
}

QString SheetArchive::Setting() const
{
    return m_store.ArchiveSetting();
}

// For the screen alone; opening the archive takes the unredacted Location().
QString SheetArchive::ShownLocation() const
{
    return Text(records::Redacted(Location().toStdString()));
}

QString SheetArchive::SetLocation(const QString& location)
{
    const std::string typed = location.trimmed().toStdString();
    // Redacting changes a text only where it holds a password, so any difference means that one
    // was typed.
    if (records::Redacted(typed) != typed) {
        return QStringLiteral("the setting would keep the password in a plain file: give the "
                              "URL or connection string without it, and keep the password in "
                              "~/.pgpass");
    }
    // Checked before it is stored, so a location that is refused leaves the earlier setting in
    // place.
    try {
        records::CheckLocation(typed);
    } catch (const records::ArchiveError& e) {
        return Text(e.what());
    }
    return m_store.SetArchiveSetting(location);
}

SignedSheet SheetArchive::Sign(const sheets::SheetDocument& document, const QString& technician,
                               std::optional<std::int64_t> supersedes, const QString& reason,
                               const QString& overdueReason)
{
    SignedSheet signedSheet;
    WithArchive(
        Location(), signedSheet.error,
        [&](records::Archive& archive) {
            // What is signed is the sheet file's text, the same form that Find later reads back
            // into a document.
            records::Signing signing =
                records::SigningOf(sheets::WriteSheetFile(document), technician.toStdString(),
                                   overdueReason.toStdString());
            signing.supersedes = supersedes;
            signing.reason = reason.toStdString();
            // If Append throws, record stays empty and madeArchive false, and error says why. Made
            // is asked here because the archive is closed once the lambda returns.
            signedSheet.record = archive.Append(signing);
            signedSheet.madeArchive = archive.Made();
        },
        true);
    return signedSheet;
}

ArchivedSheet SheetArchive::Find(std::int64_t id)
{
    ArchivedSheet found;
    WithArchive(Location(), found.error, [&](records::Archive& archive) {
        found.record = archive.Find(id);
        if (!found.record) {
            found.error = QStringLiteral("the archive holds no record ") + QString::number(id);
            return;
        }
        // A mismatch does not stop the reading: the record is still returned, with its faults in
        // one text. Two faults "a" and "b" become "a; b".
        for (const std::string& fault : records::RecordFaults(archive, *found.record)) {
            found.altered +=
                (found.altered.isEmpty() ? QString() : QStringLiteral("; ")) + Text(fault);
        }
        found.document = sheets::ReadSheetFile(found.record->sheetFile);
    });
    // The sheet is parsed after the record is stored in found, so a sheet that cannot be read
    // would leave a record without its document. Dropping it keeps the rule that a record present
    // has a usable document.
    if (!found.error.isEmpty()) {
        found.record.reset();
    }
    return found;
}

PagedRecord SheetArchive::Page(std::int64_t id)
{
    PagedRecord found;
    WithArchive(Location(), found.error, [&](records::Archive& archive) {
        found.page = records::ReadRecordPage(archive, id);
        if (!found.page) {
            found.error = QStringLiteral("the archive holds no record ") + QString::number(id);
        }
    });
    // Keeps page and error from both being set, as in Find.
    if (!found.error.isEmpty()) {
        found.page.reset();
    }
    return found;
}

ListedRecords SheetArchive::History(const records::Filter& filter)
{
    ListedRecords listed;
    WithArchive(Location(), listed.error, [&](records::Archive& archive) {
        listed.records = archive.List(filter);
        // Checks just the records that passed the filter, not the whole archive.
        listed.altered = records::AlteredAmong(listed.records);
    });
    return listed;
}

// The date is the day to count from: with DueSoonDays at 60, 2024-05-02 looks ahead to 2024-07-01.
ListedDue SheetArchive::DueSoon(const QString& date)
{
    ListedDue listed;
    WithArchive(Location(), listed.error, [&](records::Archive& archive) {
        // The standing records alone, as the command's due list reads them: a shop's whole
        // archive read to find them kept the window waiting.
        records::ArchiveDue due = records::DueOfArchive(archive, date.toStdString(), DueSoonDays);
        listed.items = std::move(due.items);
        listed.altered = std::move(due.altered);
    });
    return listed;
}

ListedStatus SheetArchive::Status(const records::Filter& subject, const QString& date)
{
    ListedStatus listed;
    WithArchive(Location(), listed.error, [&](records::Archive& archive) {
        // On a fault the page stays as it was default-constructed, so an empty page alone does not
        // mean that there is no status.
        listed.page = records::StandingStatus(archive, subject, date.toStdString());
    });
    return listed;
}

} // namespace ui
