#include "records/chain.h"

#include <array>
#include <charconv>
#include <ctime>
#include <memory>
#include <openssl/evp.h>

namespace records {

namespace {

// The field's length, then the field: "PASS" and "PAS"+"S..." cannot be told apart otherwise.
void Field(std::string& bytes, std::string_view text)
{
    std::array<char, 24> length{};
    char* end = std::to_chars(length.data(), length.data() + length.size() - 1, text.size()).ptr;
    *end++ = ':';
    bytes.append(length.data(), end).append(text);
}

void Field(std::string& bytes, std::int64_t number)
{
    std::array<char, 24> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), number).ptr;
    Field(bytes, std::string_view(text.data(), static_cast<std::size_t>(end - text.data())));
}

// The shortest text that reads back as the same double, so both back ends hash one text.
std::string NumberField(std::optional<double> value)
{
    if (!value) {
        return "-";
    }
    std::array<char, 32> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), *value).ptr;
    return std::string(text.data(), end);
}

} // namespace

std::string Sha256Hex(std::string_view bytes)
{
    // Looked up once: a listing hashes every record it shows, and the library's lookup by name
    // cost more than hashing a record.
    static const std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> sha256(
        EVP_MD_fetch(nullptr, "SHA256", nullptr), EVP_MD_free);
    // And one context for each thread, begun again for each digest: a listing of a whole
    // archive made and freed one for each of its records.
    thread_local const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(
        EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (!sha256 || !context || EVP_DigestInit_ex(context.get(), sha256.get(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) {
        throw ArchiveError("SHA-256 is not available from the system's crypto library");
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string text(2 * length, '0');
    for (unsigned int i = 0; i < length; ++i) {
        text[2 * i] = hex[digest[i] >> 4];
        text[2 * i + 1] = hex[digest[i] & 0x0f];
    }
    return text;
}

std::string ChainHash(const StoredRecord& record)
{
    // One text for each thread, cleared for each record: a listing hashes every record it
    // shows, and a text of its own for each was an allocation for each.
    thread_local std::string bytes;
    bytes.clear();
    Field(bytes, record.previousHash);
    Field(bytes, record.contentHash);
    Field(bytes, record.id);
    Field(bytes, record.signedAt);
    const KeyFields& key = record.key;
    for (const std::string* text :
         {&key.aircraft, &key.instrumentPart, &key.instrumentSerial, &key.kind, &key.testDate,
          &key.technician, &key.certificate, &key.verdict}) {
        Field(bytes, *text);
    }
    Field(bytes, NumberField(key.maxAltitudeFeet));
    if (record.supersedes) {
        Field(bytes, *record.supersedes);
    } else {
        Field(bytes, "-");
    }
    Field(bytes, record.reason);
    // Records signed before archives kept the program have none, and must hash as they were
    // signed, or every one of them would fail verify once its archive is brought up to date.
    // A record that names its program binds it as one more field: the field count tells the
    // two apart, so an empty program cannot pass for a named one.
    if (!record.program.empty() || !record.testSetOverdueReason.empty()) {
        Field(bytes, record.program);
    }
    // Likewise the reason a test set past its calibration was used, bound only when there is one.
    if (!record.testSetOverdueReason.empty()) {
        Field(bytes, record.testSetOverdueReason);
    }
    return Sha256Hex(bytes);
}

StoredRecord Sealed(const Signing& signing, std::int64_t id, const std::string& previousHash,
                    const std::string& signedAt)
{
    StoredRecord record;
    record.id = id;
    record.signedAt = signedAt;
    record.key = signing.key;
    record.supersedes = signing.supersedes;
    record.reason = signing.reason;
    record.program = signing.program;
    record.testSetOverdueReason = signing.testSetOverdueReason;
    record.sheetFile = signing.sheetFile;
    record.contentHash = Sha256Hex(signing.sheetFile);
    record.previousHash = previousHash;
    record.chainHash = ChainHash(record);
    return record;
}

VerifyReport Verify(Archive& archive, const std::string& noted)
{
    VerifyReport report;
    std::int64_t expectedId = 1;
    std::string previous(GenesisHash);
    bool notedFound = noted.empty();
    const ChainHead head = archive.ForEach([&](const StoredRecord& record) {
        const std::string name = "record " + std::to_string(record.id);
        const bool afterGap = record.id > expectedId;
        if (afterGap) {
            report.findings.push_back(record.id == expectedId + 1
                                          ? "record " + std::to_string(expectedId) + " is missing"
                                          : "records " + std::to_string(expectedId) + " to " +
                                                std::to_string(record.id - 1) + " are missing");
        }
        std::vector<std::string> faults;
        if (Sha256Hex(record.sheetFile) != record.contentHash) {
            faults.push_back("its sheet no longer matches its hash");
        } else if (ChainHash(record) != record.chainHash) {
            faults.push_back("its key fields, program, time or place no longer match its hash");
        }
        if (!afterGap && record.previousHash != previous) {
            faults.push_back("it is out of order (it was not signed after record " +
                             std::to_string(expectedId - 1) + ")");
        }
        for (std::size_t i = 0; i < faults.size(); ++i) {
            report.findings.push_back(name + ": " + faults[i]);
        }
        if (!noted.empty() && record.chainHash.starts_with(noted)) {
            notedFound = true;
            ++report.notedMatches;
        }
        previous = record.chainHash;
        expectedId = record.id + 1;
        ++report.records;
    });
    report.head = report.records == 0 ? std::string(GenesisHash) : previous;

    if (head.lastId >= expectedId) {
        report.findings.push_back(head.lastId == expectedId
                                      ? "record " + std::to_string(expectedId) + " is missing"
                                      : "records " + std::to_string(expectedId) + " to " +
                                            std::to_string(head.lastId) + " are missing");
    } else if (head.lastId != expectedId - 1 || head.hash != report.head) {
        report.findings.push_back("the archive's chain head (record " +
                                  std::to_string(head.lastId) + ") is not the last record's hash");
    }
    if (!notedFound) {
        report.findings.push_back("no record's chain hash is the head " + noted +
                                  ": the chain was rewritten, or the head is another archive's");
    }
    return report;
}

std::string SigningTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc));
}

} // namespace records
