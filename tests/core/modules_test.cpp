// Modules beside the App library: each entry point the program asks for is
// found in its module, and a missing module or function answers null.

#include "core/modules.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The checks are EXPECT, not ASSERT, so one absent module does not hide the state of the entries
// after it.
TEST(ModulesTest, EveryEntryPointTheProgramAsksForIsInItsModule) {
    const struct {
        const char* module;
        const char* symbol;
    } entries[] = {
        {"AppMedia", "movaraCreateCameraBackend"}, {"AppMedia", "movaraSoundBackend"},
        {"AppDocs", "movaraRenderPdfPage"},        {"AppDocs", "movaraPrintPdf"},
        {"AppBarcode", "movaraReadBarcodes"},      {"AppVideoGl", "movaraCreateGlVideoSurface"},
        {"AppQr", "movaraEncodeQrAt"},
        {"AppWebSockets", "movaraCreateWebChannel"},
        {"AppKeychain", "movaraCreateKeychainStore"},
        {"AppLottie", "movaraLoadLottie"},
    };
    for (const auto& e : entries) {
        // The file is checked apart from the symbol, so a failure tells a module that was not
        // built or copied beside the library from one that lacks the function.
        EXPECT_TRUE(QFileInfo::exists(core::modulePath(e.module))) << core::modulePath(e.module).toStdString();
        EXPECT_NE(core::moduleSymbol(e.module, e.symbol), nullptr) << e.module << " " << e.symbol;
        EXPECT_TRUE(core::moduleLoaded(e.module));
    }
}

TEST(ModulesTest, AMissingModuleOrFunctionIsNull) {
    EXPECT_EQ(core::moduleSymbol("AppNoSuchModule", "movaraAnything"), nullptr);
    // Asked after the failed lookup: the attempt must not leave the name counted as loaded.
    EXPECT_FALSE(core::moduleLoaded("AppNoSuchModule"));
    // AppBarcode itself exists, as the table above requires, so null here comes from the function
    // lookup and not from the loading.
    EXPECT_EQ(core::moduleSymbol("AppBarcode", "movaraNoSuchFunction"), nullptr);
    EXPECT_TRUE(core::moduleLoaded("AppBarcode")) << "a missing function does not unload its module";
}

}  // namespace
