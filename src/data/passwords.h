#pragma once

#include <QString>

// The stored form of a password: an Argon2id hash string ($argon2id$v=19$m=...,t=...,p=...$salt$hash)
// with a new random salt each time.
QString HashPassword(const QString& password);

struct PasswordCheck
{
    bool right = false;
    // The stored value should be replaced by HashPassword of the typed password: it was clear text,
    // or a hash made with weaker settings than today's.
    bool rewrite = false;
};

// Checks a typed password against a stored value, in hash form or (from older data) in clear text. A verification
// that fails (for lack of memory, say) throws; it never reads as a wrong password.
PasswordCheck VerifyPassword(const QString& typed, const QString& stored);

// Verifies the typed password against a hash that belongs to no account, taking as long as a real verification: a
// login whose user name matches no hashed password costs what any other does, so its time tells no names.
void VerifyAgainstNoAccount(const QString& typed);

// True when a stored value is in hash form.
bool isPasswordHash(const QString& stored);
