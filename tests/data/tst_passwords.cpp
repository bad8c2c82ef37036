/*
 * Checks how passwords are hashed and verified, with Qt Test running each private slot and feeding
 * rows from a matching _data slot. Passwords go through HashPassword and VerifyPassword, whose
 * result says both whether the password is right and whether the stored value should be rewritten.
 * Two tests lower the memory limit so that a verification throws, which tells a failure to compute
 * from a wrong password. Anything that must be hashed beforehand is therefore hashed before the
 * limit is set.
 */
#include "data/passwords.h"
#include "memorylimit.h"
#include "testmain.h"

#include <new>
#include <sodium.h>

class TestPasswords : public QObject
{
    Q_OBJECT
private slots:
    void hashIsSaltedAndSelfIdentifying()
    {
        const QString a = HashPassword("secret");
        const QString b = HashPassword("secret");
        QVERIFY(a.startsWith("$argon2id$v=19$m="));
        // Each call draws its own salt, so equal passwords give different strings and a stored
        // hash can't be checked by hashing again and comparing.
        QVERIFY(a != b);
        QVERIFY(!a.contains("secret"));
    }

    // Hashing and verification need 64 MB each: without it they fail, and a failed verification is no wrong password.
    void failuresForLackOfMemoryThrow()
    {
        const QString stored = HashPassword("s3cret");
        VerifyAgainstNoAccount("x"); // its hash is made once, here
        // 16 << 20 is 16 MiB, well under the 64 MB a hash needs. Set any earlier, it would make
        // the preparations above throw outside the checks.
        MemoryLimit limit(16 << 20);
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, HashPassword("x"));
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, VerifyPassword("s3cret", stored));
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, VerifyAgainstNoAccount("x"));
        // Clear text needs no such memory.
        QVERIFY(VerifyPassword("plain", "plain").right);
    }

    // A stored hash that cannot be read matches nothing, yet the answer takes a whole verification, as for a name
    // with no account: a quick "wrong" would tell that the account exists. Without the memory for one it fails alike.
    void unreadableHashCostsAVerification_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("no fields") << "$argon2id$junk";
        QTest::newRow("argon2i, no fields") << "$argon2i$";
        QTest::newRow("salt not base64") << "$argon2id$v=19$m=65536,t=2,p=1$damaged$";
        QTest::newRow("salt too short") << "$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$aGFzaA";
        QTest::newRow("costs unreadable") << "$argon2id$v=19$m=lots,t=2,p=1$c29tZXNhbHRzb21lc2FsdA$"
                                             "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNo";
        // Argon2 wants at least 8 KiB for each lane: p=2 needs m=16, so m=8 is refused although
        // every field parses.
        QTest::newRow("too little memory for its lanes") << "$argon2id$v=19$m=8,t=1,p=2$c29tZXNhbHRzb21lc2FsdA$"
                                                            "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNo";
    }
    void unreadableHashCostsAVerification()
    {
        QFETCH(QString, stored);
        VerifyAgainstNoAccount("x"); // its hash is made once, here
        // The same call is made twice: with memory it answers wrong, under the limit it must
        // throw. An early return that skipped the hashing would pass here but not below.
        QVERIFY(!VerifyPassword("s3cret", stored).right);
        MemoryLimit limit(16 << 20);
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, VerifyPassword("s3cret", stored));
    }

    void verify_data()
    {
        QTest::addColumn<QString>("stored"); // "#hash:<pw>" stands for HashPassword(<pw>)
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("rewrite");
        QTest::newRow("hash right") << "#hash:s3cret"
                                    << "s3cret" << true << false;
        QTest::newRow("hash wrong") << "#hash:s3cret"
                                    << "S3cret" << false << false;
        QTest::newRow("hash of empty") << "#hash:"
                                       << "" << true << false;
        QTest::newRow("hash non-ascii") << "#hash:pässwört"
                                        << "pässwört" << true << false;
        QTest::newRow("clear right") << "plain"
                                     << "plain" << true << true;
        QTest::newRow("clear other case") << "plain"
                                          << "PLAIN" << false << false;
        QTest::newRow("clear apostrophe") << "it's"
                                          << "it's" << true << true;
        QTest::newRow("clear empty") << ""
                                     << "" << true << true;
        QTest::newRow("clear prefix") << "plain"
                                      << "plai" << false << false;
        // Typed and stored text are equal, yet the answer is wrong: the prefix alone keeps the
        // value from being compared as clear text.
        QTest::newRow("looks like a hash but is not") << "$argon2id$junk"
                                                      << "$argon2id$junk" << false << false;
    }
    void verify()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, right);
        QFETCH(bool, rewrite);
        // The salt rules out a fixed hash in the table, so it is made here. "#hash:" has six
        // characters: "#hash:s3cret" gives "s3cret", and "#hash:" alone the empty password.
        if (stored.startsWith("#hash:"))
            stored = HashPassword(stored.mid(6));
        const PasswordCheck check = VerifyPassword(typed, stored);
        QCOMPARE(check.right, right);
        QCOMPARE(check.rewrite, rewrite);
    }

    void weakerHashAsksForRewrite()
    {
        const QByteArray pw = "pw";
        char weak[crypto_pwhash_STRBYTES];
        // Made directly with libsodium's lowest costs, since HashPassword offers no choice of
        // them. The hash still verifies, because it carries its own costs, but must ask for a
        // rewrite.
        QCOMPARE(crypto_pwhash_str(weak, pw.constData(), 2, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN), 0);
        const PasswordCheck check = VerifyPassword("pw", QString::fromLatin1(weak));
        QVERIFY(check.right);
        QVERIFY(check.rewrite);
    }
};

INVENTORY_TEST_MAIN(TestPasswords)
#include "tst_passwords.moc"
