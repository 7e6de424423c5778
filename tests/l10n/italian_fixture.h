// The fixture of the language tests: each test starts in Italian with no role
// and leaves the program's language and role as it found them.
#pragma once

#include "l10n/app_lang.h"

#include <QString>
#include <gtest/gtest.h>

namespace l10n_test {

inline QString u8(const char* text) { return QString::fromUtf8(text); }

class ItalianTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_role = AppLang::role();
        m_language = AppLang::language();
        AppLang::setRoleSilently(QString());
        AppLang::setLanguage(QStringLiteral("it"));
    }
    void TearDown() override {
        AppLang::setRoleSilently(m_role);
        AppLang::setLanguage(m_language);
    }

private:
    QString m_role;
    QString m_language;
};

}  // namespace l10n_test
