/*
 * Recomputes a record's sheet and chain hashes, and compares these and its link to its neighbours
 * with what is stored. AlteredAmong passes the records through one AlteredCheck, which carries the
 * last id and chain hash into AlteredAfter for a yes or no. RecordFaults works apart from them: it
 * fetches the neighbours from the archive and puts each mismatch into words.
 */
#include "records/altered.h"

#include "records/chain.h"

namespace records {

bool AlteredAfter(const StoredRecord& record, const std::string* beforeChainHash)
{
    // Record 1 must name GenesisHash, whatever was passed in. For a later record an unknown
    // predecessor counts as linked, since a filtered listing leaves gaps.
    const bool linked = record.id == 1
                            ? record.previousHash == GenesisHash
                            : beforeChainHash == nullptr || *beforeChainHash == record.previousHash;
    // A record listed without its sheet has nothing to hash, so an empty sheetFile passes.
    const bool sheetWhole =
        record.sheetFile.empty() || Sha256Hex(record.sheetFile) == record.contentHash;
    return !linked || !sheetWhole || ChainHash(record) != record.chainHash;
}

bool AlteredCheck::Altered(const StoredRecord& record)
{
    // Only the record directly before can confirm the link: after record 3, record 4 is held
    // against its hash, but record 5 gets null.
    const bool before = m_any && m_beforeId == record.id - 1;
    const bool altered = AlteredAfter(record, before ? &m_beforeChainHash : nullptr);
    m_any = true;
    m_beforeId = record.id;
    m_beforeChainHash = record.chainHash;
    return altered;
}

std::set<std::int64_t> AlteredAmong(const std::vector<StoredRecord>& listed)
{
    std::set<std::int64_t> altered;
    AlteredCheck check;
    for (const StoredRecord& record : listed) {
        if (check.Altered(record)) {
            altered.insert(record.id);
        }
    }
    return altered;
}

std::vector<std::string> RecordFaults(Archive& archive, const StoredRecord& record)
{
    std::vector<std::string> faults;
    // An empty sheet is not excused here as in AlteredAfter, so the record must come with its
    // sheet.
    if (Sha256Hex(record.sheetFile) != record.contentHash) {
        faults.push_back("its sheet no longer matches its hash");
    }
    if (ChainHash(record) != record.chainHash) {
        faults.push_back("its key fields, program, time or place no longer match its hash");
    }
    if (record.id == 1) {
        if (record.previousHash != GenesisHash) {
            faults.push_back("it is out of order (it was not the first signed)");
        }
    } else if (const std::optional<StoredRecord> before = archive.Find(record.id - 1);
               !before || before->chainHash != record.previousHash) {
        faults.push_back(before
                             ? "it is out of order (it was not signed after record " +
                                   std::to_string(record.id - 1) + ")"
                             : "record " + std::to_string(record.id - 1) + " before it is missing");
    }
    if (const std::optional<StoredRecord> after = archive.Find(record.id + 1)) {
        if (after->previousHash != record.chainHash) {
            faults.push_back("record " + std::to_string(record.id + 1) +
                             " was not signed after it");
        }
    } else {
        // With no record after it, the chain head is compared instead, but only when it names this
        // id.
        const ChainHead head = archive.Head();
        if (head.lastId == record.id && head.hash != record.chainHash) {
            faults.push_back("the chain head is not its hash");
        }
    }
    return faults;
}

std::string AlteredCell(const std::string& cell)
{
    return cell.empty() ? std::string("ALTERED") : "ALTERED (reads " + cell + ")";
}

} // namespace records
