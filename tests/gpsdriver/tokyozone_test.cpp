#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

// The driver's tests read local times in Tokyo (UTC+9, no daylight saving),
// whatever zone the test runner passes on.
namespace {

class TokyoZone : public ::testing::Environment {
public:
    void SetUp() override
    {
        setenv("TZ", "Asia/Tokyo", 1);
        tzset();
    }
};

[[maybe_unused]] ::testing::Environment* const kTokyo = ::testing::AddGlobalTestEnvironment(new TokyoZone);

}  // namespace
