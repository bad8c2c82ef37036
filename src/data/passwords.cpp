#include "data/passwords.h"

#include <cerrno>
#include <new>
#include <optional>
#include <QByteArray>
#include <QList>
#include <sodium.h>
#include <stdexcept>

namespace {
void initSodium()
{
    static const int ready = sodium_init();
    if (ready < 0)
        throw std::runtime_error("libsodium could not be initialised");
}
} // namespace

bool isPasswordHash(const QString& stored)
{
    return stored.startsWith(QStringLiteral("$argon2id$")) || stored.startsWith(QStringLiteral("$argon2i$"));
}

QString HashPassword(const QString& password)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    errno = 0;
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        if (errno == ENOMEM)
            throw std::bad_alloc();
        throw std::runtime_error("the password could not be hashed");
    }
    return QString::fromLatin1(out);
}

namespace {

// The parts of a stored hash in the form "$argon2id$v=19$m=65536,t=2,p=1$<salt>$<digest>".
struct HashParts
{
    int algorithm = 0;
    unsigned long long opsLimit = 0;
    size_t memLimit = 0;
    QByteArray salt;
    QByteArray digest;
};

QByteArray fromBase64(const QByteArray& text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), size_t(bytes.size()), text.constData(),
                          size_t(text.size()), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0)
        return {};
    bytes.truncate(qsizetype(length));
    return bytes;
}

// The parts, when the hash is one that crypto_pwhash can compute again (libsodium's own form); nothing otherwise.
std::optional<HashParts> hashParts(const QByteArray& hash)
{
    const QList<QByteArray> fields = hash.split('$');
    if (fields.size() != 6 || !fields[0].isEmpty() || fields[2] != "v=19")
        return std::nullopt;
    HashParts parts;
    if (fields[1] == "argon2id")
        parts.algorithm = crypto_pwhash_ALG_ARGON2ID13;
    else if (fields[1] == "argon2i")
        parts.algorithm = crypto_pwhash_ALG_ARGON2I13;
    else
        return std::nullopt;
    const QList<QByteArray> costs = fields[3].split(',');
    if (costs.size() != 3 || !costs[0].startsWith("m=") || !costs[1].startsWith("t=") || costs[2] != "p=1")
        return std::nullopt;
    bool memoryOk = false, timeOk = false;
    const qulonglong kib = costs[0].mid(2).toULongLong(&memoryOk);
    parts.opsLimit = costs[1].mid(2).toULongLong(&timeOk);
    if (!memoryOk || !timeOk || kib > crypto_pwhash_MEMLIMIT_MAX / 1024)
        return std::nullopt;
    parts.memLimit = size_t(kib) * 1024;
    parts.salt = fromBase64(fields[4]);
    parts.digest = fromBase64(fields[5]);
    if (parts.salt.size() != crypto_pwhash_SALTBYTES || size_t(parts.digest.size()) < crypto_pwhash_BYTES_MIN ||
        parts.memLimit < crypto_pwhash_MEMLIMIT_MIN || parts.opsLimit < crypto_pwhash_OPSLIMIT_MIN ||
        parts.opsLimit > crypto_pwhash_OPSLIMIT_MAX)
        return std::nullopt;
    return parts;
}

bool verifyHash(const QByteArray& hash, const QByteArray& typedUtf8);

// The hash of a password no one knows, made once, on first need.
const QByteArray& noAccountHash()
{
    static std::optional<QByteArray> hash;
    if (!hash) {
        unsigned char random[32];
        randombytes_buf(random, sizeof random);
        hash = HashPassword(
                   QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(random), sizeof random).toBase64()))
                   .toLatin1();
    }
    return *hash;
}

// A form of another implementation, checked by libsodium. One it cannot read matches nothing, but the answer still
// costs a whole verification: answering at once would tell that the account exists.
bool verifyForeignHash(const QByteArray& hash, const QByteArray& typedUtf8)
{
    errno = 0;
    if (crypto_pwhash_str_verify(hash.constData(), typedUtf8.constData(), quint64(typedUtf8.size())) == 0)
        return true;
    // libsodium sets EINVAL only for a digest it computed and found different.
    if (errno == ENOMEM)
        throw std::bad_alloc();
    if (errno != EINVAL)
        verifyHash(noAccountHash(), typedUtf8);
    return false;
}

// Whether a typed password matches a hash. The digest is computed again and compared here, because libsodium's own
// check reads a failure to compute it (for lack of memory) as a wrong password: such a failure throws instead.
bool verifyHash(const QByteArray& hash, const QByteArray& typedUtf8)
{
    const std::optional<HashParts> parts = hashParts(hash);
    if (!parts)
        return verifyForeignHash(hash, typedUtf8);
    QByteArray computed(parts->digest.size(), Qt::Uninitialized);
    errno = 0;
    if (crypto_pwhash(reinterpret_cast<unsigned char*>(computed.data()), quint64(computed.size()),
                      typedUtf8.constData(), quint64(typedUtf8.size()),
                      reinterpret_cast<const unsigned char*>(parts->salt.constData()), parts->opsLimit, parts->memLimit,
                      parts->algorithm) != 0) {
        if (errno == ENOMEM)
            throw std::bad_alloc();
        throw std::runtime_error("the password could not be verified");
    }
    const bool same = sodium_memcmp(computed.constData(), parts->digest.constData(), size_t(computed.size())) == 0;
    sodium_memzero(computed.data(), size_t(computed.size()));
    return same;
}

} // namespace

PasswordCheck VerifyPassword(const QString& typed, const QString& stored)
{
    initSodium();
    const QByteArray typedUtf8 = typed.toUtf8();
    if (isPasswordHash(stored)) {
        const QByteArray hash = stored.toLatin1();
        PasswordCheck check;
        check.right = verifyHash(hash, typedUtf8);
        check.rewrite =
            check.right && crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
        return check;
    }
    // Clear text from older data: compared in constant time (after hashing both sides to one length), then rewritten.
    const QByteArray storedUtf8 = stored.toUtf8();
    unsigned char a[crypto_generichash_BYTES], b[crypto_generichash_BYTES];
    crypto_generichash(a, sizeof a, reinterpret_cast<const unsigned char*>(typedUtf8.constData()),
                       size_t(typedUtf8.size()), nullptr, 0);
    crypto_generichash(b, sizeof b, reinterpret_cast<const unsigned char*>(storedUtf8.constData()),
                       size_t(storedUtf8.size()), nullptr, 0);
    const bool same = sodium_memcmp(a, b, sizeof a) == 0;
    return PasswordCheck{same, same};
}

void VerifyAgainstNoAccount(const QString& typed)
{
    initSodium();
    verifyHash(noAccountHash(), typed.toUtf8());
}
