/*
 * Loads typed preferences from a JSON file and writes the whole map back on each flush. persist()
 * serialises on the event loop and passes the bytes to a pool thread, while the destructor writes
 * synchronously what is still pending. Both go through one shared Writer and draw their numbers
 * from the same generation counter, which lets the Writer tell a newer snapshot from an older one.
 * load() is separate and synchronous, and leaves its outcome in the status.
 */
#include "platform/file_preferences_store.h"

#include "core/async/worker.h"
#include "core/json/json_document.h"
#include "core/json/json_read.h"
#include "core/json/json_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <mutex>

namespace {} // namespace

// Writes run on pool threads and may overlap (the destructor writes synchronously while a worker may
// still write). Each write carries a generation; an older one never replaces a newer file.
class FilePreferencesStore::Writer {
public:
    explicit Writer(QString path) : m_path(std::move(path)) {}

    void write(quint64 generation, const QByteArray &bytes)
    {
        // Held for the whole write, so that the generation check and the replacement of the file
        // are one step.
        std::lock_guard lock(m_mutex);
        // If the destructor has written generation 2 before the worker gets to generation 1, the
        // worker returns here without an error: the newer file was made from a later full map.
        if (generation <= m_written)
            return;
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        // The bytes go to a temporary file that replaces the real one only in commit(); a throw
        // before that leaves the old file as it was.
        QSaveFile file(m_path);
        if (!file.open(QIODevice::WriteOnly))
            throw PreferencesError("cannot open preferences file " + m_path.toStdString() + ": " +
                                   file.errorString().toStdString());
        if (file.write(bytes) != bytes.size() || !file.commit())
            throw PreferencesError("cannot write preferences file " + m_path.toStdString() + ": " +
                                   file.errorString().toStdString());
        // Reached only after a successful commit, so a failed write does not block others that
        // carry a lower number.
        m_written = generation;
    }

private:
    QString m_path;
    std::mutex m_mutex;
    quint64 m_written = 0;
};

// The writer is declared before the path and so is initialised first; it copies filePath before
// the move empties it. Swapping the two members would give the writer an empty path.
FilePreferencesStore::FilePreferencesStore(QString filePath)
    : m_writer(std::make_shared<Writer>(filePath)), m_path(std::move(filePath))
{}

FilePreferencesStore::~FilePreferencesStore()
{
    // Must happen here and not in the base destructor, which can only fail the batch. A write
    // already under way is not waited for; its job shares ownership of the writer and ends by
    // itself.
    auto batch = takePending();
    if (!batch)
        return;
    std::exception_ptr error;
    try {
        m_writer->write(++m_generation, serialize(values()));
    } catch (...) {
        // An exception must not leave a destructor, so it is handed to the waiting tasks.
        error = std::current_exception();
    }
    completeLater(std::move(batch), error);
}

FilePreferencesStore::LoadStatus FilePreferencesStore::load()
{
    // Emptied first, so that each early return below leaves an empty store.
    replaceValues({});
    QFile file(m_path);
    if (!file.exists())
        return m_status = LoadStatus::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return m_status = LoadStatus::Unreadable;
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got; only the error tells a broken read from a short file.
    if (file.error() != QFileDevice::NoError)
        return m_status = LoadStatus::Unreadable;

    const auto doc = json::Document::parse(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (!doc || !doc->root().is_object())
        return m_status = LoadStatus::Corrupt;

    Values loaded;
    // The elements are views into the parsed document, so doc has to live until the loop is done.
    const simdjson::dom::object root = doc->root().get_object().value_unsafe();
    for (auto field : root) {
        const QString key = json::toQString(field.key);
        const json::Element entry = field.value;
        const auto kind = json::member(entry, "t");
        const auto value = json::member(entry, "v");
        // An entry that does not fit is skipped alone and the status is still Loaded. Since a
        // write contains only what is in memory, the skipped entry is gone from the file after the
        // next one.
        if (!json::isString(kind) || !value)
            continue;
        const std::string_view k = kind->get_string().value_unsafe();
        // The tag and the JSON type must agree: {"t":"i","v":"5"} is skipped, not converted.
        if (k == "s" && value->is_string()) {
            loaded.insert(key, json::toQString(value->get_string().value_unsafe()));
        } else if (k == "b" && value->is_bool()) {
            loaded.insert(key, value->get_bool().value_unsafe());
        } else if (k == "i" && value->is_int64()) {
            loaded.insert(key, qint64(value->get_int64().value_unsafe()));
        } else if (k == "l" && value->is_array()) {
            QStringList list;
            // A list is taken whole or not at all: ["a",1] loads nothing rather than a shortened
            // ["a"].
            bool allTexts = true;
            const simdjson::dom::array items = value->get_array().value_unsafe();
            for (auto item : items) {
                if (!item.is_string()) {
                    allTexts = false;
                    break;
                }
                list.append(json::toQString(item.get_string().value_unsafe()));
            }
            if (allTexts)
                loaded.insert(key, list);
        }
    }
    replaceValues(std::move(loaded));
    return m_status = LoadStatus::Loaded;
}

// The map iterates in key order and the ordered JSON keeps it, so equal values give equal text. A
// true under "k" becomes {"k":{"t":"b","v":true}}. The tags must match those load() compares with.
QByteArray FilePreferencesStore::serialize(const Values &values)
{
    json::Ordered root = json::Ordered::object();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        json::Ordered entry = json::Ordered::object();
        const PreferencesValue &v = it.value();
        if (const auto *s = std::get_if<QString>(&v)) {
            entry["t"] = "s";
            entry["v"] = s->toStdString();
        } else if (const auto *b = std::get_if<bool>(&v)) {
            entry["t"] = "b";
            entry["v"] = *b;
        } else if (const auto *i = std::get_if<qint64>(&v)) {
            entry["t"] = "i";
            entry["v"] = *i;
        } else {
            entry["t"] = "l";
            entry["v"] = json::fromStringList(std::get<QStringList>(v));
        }
        root[it.key().toStdString()] = std::move(entry);
    }
    // Written without indentation; invalid UTF-8 is replaced, where the default handler would
    // throw and fail the whole write.
    const std::string text = root.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

// Not a coroutine: the number is taken in the same step as the serialising, so a higher generation
// means a later snapshot. The returned work uses no member of the store, as the base class
// demands.
QCoro::Task<void> FilePreferencesStore::persist(Values snapshot)
{
    // Serialised here, written on a pool thread with copies only.
    const auto job = [writer = m_writer, generation = ++m_generation, bytes = serialize(snapshot)] {
        writer->write(generation, bytes);
    };
    return worker::run(job);
}
