// The hashes that make the archive tamper-evident: SHA-256 of a document's bytes, and the chain
// hash that binds each record to the one before, its place and its key fields. Verify walks
// the chain and names every record that no longer matches.
#pragma once

#include "records/archive.h"

#include <string>
#include <string_view>
#include <vector>

namespace records {

// The previous hash of the first record.
inline constexpr std::string_view GenesisHash =
    "0000000000000000000000000000000000000000000000000000000000000000";

// Lower-case hex.
std::string Sha256Hex(std::string_view bytes);

// SHA-256 over the previous chain hash, the content hash, the id, the signing time, the key
// fields, the superseded id, the reason and the program when there is one, each written with
// its length so that no two different records give the same bytes.
std::string ChainHash(const StoredRecord& record);

// The record a signing becomes at id after previousHash, signed at signedAt.
StoredRecord Sealed(const Signing& signing, std::int64_t id, const std::string& previousHash,
                    const std::string& signedAt);

struct VerifyReport
{
    std::int64_t records = 0;
    std::string head;                  // the chain hash of the last record
    std::vector<std::string> findings; // one line each; empty when the chain is whole
    std::int64_t notedMatches = 0;     // the records whose chain hash begins with the noted head
};

// noted: a head written down elsewhere, in small letters, whole or its first digits, which must
// begin the chain hash of one of the records.
VerifyReport Verify(Archive& archive, const std::string& noted = {});

// Now, UTC, as records keep it.
std::string SigningTime();

} // namespace records
