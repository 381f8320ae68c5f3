// A transaction on one connection that ends one way or the other: begun when it is made,
// committed only by Commit, rolled back when it is left any other way (a refusal or a fault on
// its way out), so that no path leaves a connection inside a transaction. Both back ends keep
// their transactions with it; each gives its own way to run a statement and to roll back.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace records {

class Transaction
{
public:
    // exec runs a statement and throws ArchiveError when it fails; rollback ends the
    // transaction without throwing, whatever state the connection is left in.
    Transaction(std::function<void(const std::string&)> exec, std::function<void()> rollback,
                const std::string& begin)
        : m_exec(std::move(exec)), m_rollback(std::move(rollback))
    {
        m_exec(begin);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction()
    {
        if (!m_ended) {
            m_rollback();
        }
    }

    void Commit()
    {
        Commit([this] { m_exec("COMMIT"); });
    }
    // commit: a back end's own commit, for one whose answer it reads itself; the transaction is
    // rolled back as it is left should commit throw.
    template <typename Committing> void Commit(Committing commit)
    {
        commit();
        m_ended = true;
    }

private:
    std::function<void(const std::string&)> m_exec;
    std::function<void()> m_rollback;
    bool m_ended = false;
};

} // namespace records
