/*
 * Hashes passwords with libsodium and checks typed ones against the stored text. The prefix of the
 * stored text alone decides how it is checked: as an Argon2 string or as clear text. A check also
 * tells the caller whether the stored text is due to be replaced by a fresh hash; nothing is
 * written here.
 */
#include "app/passwords.h"

#include <sodium.h>
#include <stdexcept>

namespace {
void initSodium()
{
    // The static runs sodium_init once and keeps its result, so after a failure every later call
    // throws too. A result of 1 means already initialised, hence only negative values count as
    // failure.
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
    // The string holds its own salt and cost settings, so verifying needs nothing else stored, and
    // hashing one password twice gives different strings.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

PasswordCheck VerifyPassword(const QString& typed, const QString& stored)
{
    initSodium();
    const QByteArray typedUtf8 = typed.toUtf8();
    if (isPasswordHash(stored)) {
        const QByteArray hash = stored.toLatin1();
        PasswordCheck check;
        check.right = crypto_pwhash_str_verify(hash.constData(), typedUtf8.constData(), quint64(typedUtf8.size())) == 0;
        // Asked only after a match, since only then is the typed text the password a new hash can
        // be made from.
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
