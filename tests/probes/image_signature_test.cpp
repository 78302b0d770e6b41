#include "platform/image_signature.h"
#include "probes/image_hashes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

#ifdef VORN_SIGNED_PROGRAMS
const std::string kSigned = std::string(VORN_SIGNED_PROGRAMS) + "\\signed.exe";
const std::string kUnsigned = std::string(VORN_SIGNED_PROGRAMS) + "\\unsigned.exe";
#endif

#ifdef VORN_SIGNED_PROGRAMS
TEST(ImageSignature, ASignedProgramNamesItsSignerAndItsUntrustedRoot) {
    const std::optional<platform::SignatureFacts> facts = platform::imageSignature(kSigned);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->verdict, platform::TrustVerdict::UntrustedRoot) << facts->reason.value_or("");
    EXPECT_EQ(facts->source, platform::SignatureSource::Embedded);
    EXPECT_EQ(facts->signer, "Vorn Anti Cheater CI");
    EXPECT_TRUE(facts->reason && !facts->reason->empty());
}

TEST(ImageSignature, AnUnsignedProgramIsUnsigned) {
    const std::optional<platform::SignatureFacts> facts = platform::imageSignature(kUnsigned);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->verdict, platform::TrustVerdict::Unsigned);
    EXPECT_EQ(facts->source, std::nullopt);
    EXPECT_EQ(facts->signer, std::nullopt);
}

// As the evidence file records it: once per image per match, with its hash.
TEST(ImageSignature, TheRecordOfAnImageCarriesItsSignature) {
    probes::SeenImages seen;
    const std::vector<probes::EvidenceImage> images = seen.firstSeen({kSigned, kUnsigned}, "2026-12-14T01:00:00.000Z");
    ASSERT_EQ(images.size(), 2u);
    ASSERT_TRUE(images[0].signature && images[1].signature);
    EXPECT_EQ(images[0].signature->verdict, probes::SignatureVerdict::UntrustedRoot);
    EXPECT_EQ(images[0].signature->kind, probes::SignatureKind::Embedded);
    EXPECT_EQ(images[0].signature->signer, "Vorn Anti Cheater CI");
    EXPECT_EQ(images[1].signature->verdict, probes::SignatureVerdict::Unsigned);
    EXPECT_TRUE(images[0].sha256 && images[1].sha256);
    EXPECT_NE(images[0].sha256, images[1].sha256);
    EXPECT_TRUE(seen.firstSeen({kSigned, kUnsigned}).empty()) << "asked once per image per match";
}
#endif

TEST(ImageSignature, AMissingFileCouldNotBeAsked) {
    const std::optional<platform::SignatureFacts> facts = platform::imageSignature("C:\\nao\\existe.exe");
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->verdict, platform::TrustVerdict::NotAsked);
    EXPECT_TRUE(facts->reason && !facts->reason->empty());
}

} // namespace
