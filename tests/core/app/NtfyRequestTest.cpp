#include <gtest/gtest.h>

#include "core/app/NtfyRequest.h"

namespace vc::core {
namespace {

TEST(NtfyRequestTest, BlankServerMeansThePublicOneAndTrailingSlashesGo) {
  EXPECT_TRUE(NtfyRequest::DefaultServer().starts_with("https://"));
  EXPECT_EQ(NtfyRequest::ServerAddress(""), NtfyRequest::DefaultServer());
  EXPECT_EQ(NtfyRequest::ServerAddress(" \t "), NtfyRequest::DefaultServer());
  EXPECT_EQ(NtfyRequest::ServerAddress("https://ntfy.example.com/"), "https://ntfy.example.com");
  EXPECT_EQ(NtfyRequest::ServerAddress("https://ntfy.example.com/push///"),
            "https://ntfy.example.com/push");
  // Other white space is the preferences' to trim.
  EXPECT_EQ(NtfyRequest::ServerAddress("https://ntfy.example.com/ "), "https://ntfy.example.com/ ");
}

}  // namespace
}  // namespace vc::core
