#include "state/verified_accounts.h"

#include "core/json/json_read.h"
#include "core/l10n.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "core/time/iso8601.h"
#include "platform/preferences_store.h"
#include "platform/protected_store.h"

#include <coroutine>
#include <deque>
#include <exception>

// Every co_await below awaits a named task: GCC 12 copies the temporaries of a co_await operand
// (here the QString arguments) bitwise and destroys them twice.

// Lets one operation at a time touch the stores, the others waiting in call order. Without it two
// quick changes would read and rewrite the index at the same time and lose one of the tags.
struct VerifiedAccounts::Gate {
    struct Entry {
        Gate *gate;
        bool await_ready() noexcept
        {
            if (gate->busy)
                return false;
            gate->busy = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> waiter) { gate->waiting.push_back(waiter); }
        void await_resume() noexcept {}
    };

    // Held for the length of one operation; ending it starts the next waiter's.
    class Turn {
    public:
        explicit Turn(Gate &gate) : m_gate(gate) {}
        ~Turn() { m_gate.release(); }
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;

    private:
        Gate &m_gate;
    };

    void release()
    {
        if (waiting.empty()) {
            busy = false;
            return;
        }
        // The turn passes on directly: busy stays set.
        const auto next = waiting.front();
        waiting.pop_front();
        next.resume();
    }

    bool busy = false;
    std::deque<std::coroutine_handle<>> waiting;
};

namespace {

std::optional<VerifiedAccount> accountOf(const QString &tag, const QString &proof, const QString &expiresAt)
{
    if (tag.isEmpty() || proof.isEmpty())
        return std::nullopt;
    const auto expiry = iso8601::parse(expiresAt);
    if (!expiry)
        return std::nullopt;
    return VerifiedAccount{tag, proof, expiry->toLocalTime()};
}

int indexOfTag(const QList<VerifiedAccount> &accounts, const QString &tag)
{
    for (int i = 0; i < accounts.size(); ++i) {
        if (accounts[i].tag == tag)
            return i;
    }
    return -1;
}

QString storeFailureText()
{
    return L10n::tr("Não foi possível guardar a validação com segurança neste computador.",
                    "The verification could not be stored securely on this computer.",
                    "No se pudo guardar la validación de forma segura en este equipo.");
}

} // namespace

bool VerifiedAccount::isExpired() const
{
    return !(expiresAt > Clock::current().now());
}

json::Ordered VerifiedAccount::toJson() const
{
    json::Ordered out = json::Ordered::object();
    out["tag"] = json::toStd(tag);
    out["expiresAt"] = json::toStd(iso8601::write(expiresAt.toLocalTime()));
    return out;
}

std::optional<VerifiedAccount> VerifiedAccount::fromJson(json::Element value)
{
    if (!value.is_object())
        return std::nullopt;
    return accountOf(json::readText(value, "tag"), json::readText(value, "proof"),
                     json::readText(value, "expiresAt"));
}

QString VerifiedAccounts::proofKey(const QString &tag)
{
    return QStringLiteral("verified_accounts_proof_v1/") + tag;
}

VerifiedAccounts &VerifiedAccounts::instance()
{
    // Lives until the process ends.
    static VerifiedAccounts *accounts = new VerifiedAccounts;
    return *accounts;
}

VerifiedAccounts::VerifiedAccounts() : m_gate(std::make_unique<Gate>()) {}

VerifiedAccounts::VerifiedAccounts(PreferencesStore &prefs, ProtectedStore &secrets)
    : m_prefs(&prefs), m_secrets(&secrets), m_gate(std::make_unique<Gate>())
{}

VerifiedAccounts::~VerifiedAccounts() = default;

PreferencesStore &VerifiedAccounts::prefs() const
{
    return m_prefs ? *m_prefs : PreferencesStore::instance();
}

ProtectedStore &VerifiedAccounts::secrets() const
{
    return m_secrets ? *m_secrets : ProtectedStore::instance();
}

QList<VerifiedAccount> VerifiedAccounts::active() const
{
    QList<VerifiedAccount> out;
    for (const VerifiedAccount &a : m_accounts) {
        if (!a.isExpired())
            out.append(a);
    }
    return out;
}

bool VerifiedAccounts::hasActive() const
{
    for (const VerifiedAccount &a : m_accounts) {
        if (!a.isExpired())
            return true;
    }
    return false;
}

QStringList VerifiedAccounts::listTexts() const
{
    QStringList texts;
    for (const VerifiedAccount &a : m_accounts) {
        json::Ordered entry = a.toJson();
        if (m_proofInPreferences.contains(a.tag))
            entry["proof"] = json::toStd(a.proof);
        texts.append(QString::fromStdString(json::dump(entry)));
    }
    return texts;
}

QCoro::Task<QStringList> VerifiedAccounts::readIndex()
{
    auto reading = secrets().read(kIndexKey);
    const std::optional<QString> text = co_await reading;
    QStringList tags;
    if (!text)
        co_return tags;
    const auto doc = json::Document::parse(text->toStdString());
    if (!doc)
        co_return tags;
    for (const json::Element &e : json::elements(json::Value(doc->root()))) {
        if (e.is_string()) {
            const QString tag = json::textForm(e);
            if (!tag.isEmpty() && !tags.contains(tag))
                tags.append(tag);
        }
    }
    co_return tags;
}

QCoro::Task<void> VerifiedAccounts::writeIndex(QStringList tags)
{
    if (tags.isEmpty()) {
        auto removing = secrets().remove(kIndexKey);
        co_await removing;
    } else {
        auto writing =
            secrets().write(kIndexKey, QString::fromStdString(json::dump(json::fromStringList(tags))));
        co_await writing;
    }
}

QCoro::Task<void> VerifiedAccounts::persist()
{
    try {
        auto writing = prefs().setStringList(kKey, listTexts());
        co_await writing;
    } catch (const std::exception &) {
        // The list in memory stands; the next change writes it again.
    }
}

QCoro::Task<void> VerifiedAccounts::load()
{
    Gate::Entry entry{m_gate.get()};
    co_await entry;
    const Gate::Turn turn(*m_gate);
    try {
        co_await loadLocked();
    } catch (const std::exception &) {
        // Never fails: what was read stays listed.
    }
}

QCoro::Task<void> VerifiedAccounts::loadLocked()
{
    m_accounts.clear();
    m_proofInPreferences.clear();

    QStringList stored;
    try {
        stored = prefs().getStringList(kKey).value_or(QStringList());
    } catch (const std::exception &) {
        co_return;
    }

    QList<VerifiedAccount> loaded;
    QSet<QString> proofInPreferences;
    for (const QString &text : stored) {
        const auto doc = json::Document::parse(text.toStdString());
        if (!doc || !doc->root().is_object())
            continue;
        const json::Element object = doc->root();
        std::optional<VerifiedAccount> account;
        const QString tag = json::readText(object, "tag");
        if (!json::readText(object, "proof").isEmpty()) {
            account = VerifiedAccount::fromJson(object);
        } else if (!tag.isEmpty()) {
            std::optional<QString> proof;
            bool readable = false;
            try {
                auto reading = secrets().read(proofKey(tag));
                proof = co_await reading;
                readable = true;
            } catch (const std::exception &) {
            }
            // A store that cannot be read ends the load: nothing is listed, nothing deleted.
            if (!readable)
                co_return;
            if (proof)
                account = accountOf(tag, *proof, json::readText(object, "expiresAt"));
        }
        if (!account || indexOfTag(loaded, account->tag) >= 0)
            continue;
        if (!json::readText(object, "proof").isEmpty())
            proofInPreferences.insert(account->tag);
        loaded.append(*account);
    }
    m_accounts = loaded;
    m_proofInPreferences = proofInPreferences;

    // Proofs that earlier versions kept in the preferences move to the protected store; each one
    // leaves the preferences only once its write succeeded.
    if (!proofInPreferences.isEmpty()) {
        bool indexed = false;
        try {
            QStringList index = co_await readIndex();
            for (const VerifiedAccount &a : loaded) {
                if (proofInPreferences.contains(a.tag) && !index.contains(a.tag))
                    index.append(a.tag);
            }
            auto writing = writeIndex(index);
            co_await writing;
            indexed = true;
        } catch (const std::exception &) {
        }
        if (indexed) {
            for (const VerifiedAccount &a : loaded) {
                if (!proofInPreferences.contains(a.tag))
                    continue;
                try {
                    auto writing = secrets().write(proofKey(a.tag), a.proof);
                    co_await writing;
                    m_proofInPreferences.remove(a.tag);
                } catch (const std::exception &) {
                }
            }
        }
        // Throws on a failed write: the load ends without notifying.
        auto writing = prefs().setStringList(kKey, listTexts());
        co_await writing;
    }

    // The proofs of tags the list no longer holds (removed accounts, or every one after a reset
    // emptied the preferences). A proof that cannot be deleted stays in the index for the next load.
    try {
        const QStringList index = co_await readIndex();
        QStringList kept;
        for (const QString &tag : index) {
            if (indexOfTag(m_accounts, tag) >= 0) {
                kept.append(tag);
                continue;
            }
            try {
                auto removing = secrets().remove(proofKey(tag));
                co_await removing;
            } catch (const std::exception &) {
                kept.append(tag);
            }
        }
        if (kept.size() != index.size()) {
            auto writing = writeIndex(kept);
            co_await writing;
        }
    } catch (const std::exception &) {
    }

    const QStringList legacyKeys{kLegacyTagKey, kLegacyTokenKey};
    for (const QString &key : legacyKeys) {
        if (prefs().contains(key)) {
            auto removing = prefs().remove(key);
            co_await removing;
        }
    }

    emit changed();
}

QCoro::Task<void> VerifiedAccounts::upsert(QString tag, QString proof, QDateTime expiresAt)
{
    Gate::Entry entry{m_gate.get()};
    co_await entry;
    const Gate::Turn turn(*m_gate);

    const QString normalized = tag_form::request(tag);
    // The tag joins the index before its proof is written, so that no stored proof is ever unknown
    // to the index (a tag without a proof there is harmless).
    bool stored = false;
    try {
        QStringList index = co_await readIndex();
        if (!index.contains(normalized)) {
            index.append(normalized);
            auto indexing = writeIndex(index);
            co_await indexing;
        }
        auto writing = secrets().write(proofKey(normalized), proof);
        co_await writing;
        stored = true;
    } catch (const std::exception &) {
        // The store's own message may name keys and causes; the user gets ours.
    }
    if (!stored)
        throw VerifiedAccountsError(storeFailureText().toStdString());

    const VerifiedAccount account{normalized, proof, expiresAt.toLocalTime()};
    const int at = indexOfTag(m_accounts, normalized);
    if (at >= 0)
        m_accounts[at] = account;
    else
        m_accounts.append(account);
    m_proofInPreferences.remove(normalized);
    emit changed();
    co_await persist();
}

QCoro::Task<void> VerifiedAccounts::remove(QString tag)
{
    Gate::Entry entry{m_gate.get()};
    co_await entry;
    const Gate::Turn turn(*m_gate);

    const QString normalized = tag_form::request(tag);
    const int at = indexOfTag(m_accounts, normalized);
    if (at >= 0)
        m_accounts.removeAt(at);
    m_proofInPreferences.remove(normalized);
    emit changed();
    co_await persist();

    // The tag leaves the index only once its proof is gone, so that a later load can retry.
    try {
        auto removing = secrets().remove(proofKey(normalized));
        co_await removing;
        QStringList index = co_await readIndex();
        if (index.removeAll(normalized) > 0) {
            auto writing = writeIndex(index);
            co_await writing;
        }
    } catch (const std::exception &) {
    }
}

QCoro::Task<void> VerifiedAccounts::deleteAllProofs()
{
    Gate::Entry entry{m_gate.get()};
    co_await entry;
    const Gate::Turn turn(*m_gate);
    try {
        const QStringList index = co_await readIndex();
        QStringList kept;
        for (const QString &tag : index) {
            try {
                auto removing = secrets().remove(proofKey(tag));
                co_await removing;
            } catch (const std::exception &) {
                kept.append(tag);
            }
        }
        auto writing = writeIndex(kept);
        co_await writing;
    } catch (const std::exception &) {
    }
}
