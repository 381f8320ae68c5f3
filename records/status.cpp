/*
 * Builds the status page from the archive: the listed records go through the due list, and each
 * standing record is then fetched whole by its id to check it, read its sheet and follow back the
 * records it corrects. Ids that fail a check, standing or corrected, gather in one set on the
 * page, which is what the page's overall answer rests on.
 */
#include "records/status.h"

#include "records/altered.h"
#include "sheets/sheet.h"
#include "sheets/sheet_file.h"

namespace records {

std::string SubjectName(const Filter& subject)
{
    if (!subject.aircraft.empty()) {
        return "aircraft " + subject.aircraft +
               (subject.serial.empty() ? "" : ", instrument serial " + subject.serial);
    }
    return "instrument serial " + subject.serial;
}

bool TestSetPastDue(const StatusEntry& entry)
{
    // Texts in the YYYY-MM-DD form sort as dates do, so both are checked for it before they are
    // compared. Equal dates give false: a test on the due day itself is not past due.
    return sheets::IsCalendarDate(entry.testSetDue) &&
           sheets::IsCalendarDate(entry.item.record.key.testDate) &&
           entry.testSetDue < entry.item.record.key.testDate;
}

bool StatusPage::AnyAltered() const
{
    return !altered.empty();
}

StatusPage StandingStatus(Archive& archive, const Filter& subject, const std::string& on)
{
    StatusPage page;
    page.subject.aircraft = subject.aircraft;
    page.subject.serial = subject.serial;
    page.on = on;
    const std::vector<StoredRecord> listed = archive.List(page.subject);
    const std::set<std::int64_t> altered = AlteredAmong(listed);
    for (DueItem& item : DueList(listed, on, std::nullopt)) {
        StatusEntry entry;
        entry.item = std::move(item);
        if (const std::optional<StoredRecord> whole = archive.Find(entry.item.record.id)) {
            entry.altered = altered.count(whole->id) != 0 || !RecordFaults(archive, *whole).empty();
            if (entry.altered) {
                page.altered.insert(whole->id);
            }
            try {
                entry.testSetDue = sheets::ReadSheetFile(whole->sheetFile).record.testSetDue;
            } catch (const sheets::InputError& e) {
                entry.sheetFault = e.what();
            }
        }
        // The corrections that led to it; a chain is a record long, seldom more. The id only
        // falls, so a damaged archive cannot send this round in a circle.
        std::optional<std::int64_t> next = entry.item.record.supersedes;
        // With record 9 superseding 7, and 7 superseding 4, corrected becomes 7, 4. Were 4 to name
        // 7, the walk would end, since 7 is not below 4.
        std::int64_t below = entry.item.record.id;
        while (next && *next < below) {
            const std::optional<StoredRecord> older = archive.Find(*next);
            if (!older) {
                break;
            }
            below = older->id;
            next = older->supersedes;
            if (!RecordFaults(archive, *older).empty()) {
                page.altered.insert(older->id);
            }
            entry.corrected.push_back(*older);
            entry.corrected.back().sheetFile.clear();
        }
        page.entries.push_back(std::move(entry));
    }
    return page;
}

} // namespace records
