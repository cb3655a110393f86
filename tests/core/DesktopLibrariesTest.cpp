// The window's, sound's and session bus's libraries open at the first call of one of their
// functions; that call and every later one get their arguments as made.
#include <SDL.h>
#include <dbus/dbus.h>
#include <dlfcn.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace {

bool Loaded(const char* soname) {
    void* handle = dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

TEST(DesktopLibraries, AVariadicCallWithAVectorRegisterArgumentGoesThroughAsMade) {
    char text[64];
    // Integers, a string and a double (in a vector register, with its count in %al), first
    // through the resolver, then straight on.
    for (int round = 0; round < 2; ++round) {
        const int n = SDL_snprintf(text, sizeof text, "%d %s %.3f %lld", 42 + round, "net", 1.25 * (round + 1),
                                   static_cast<long long>(-7));
        const std::string wanted = round == 0 ? "42 net 1.250 -7" : "43 net 2.500 -7";
        EXPECT_EQ(text, wanted);
        EXPECT_EQ(n, static_cast<int>(wanted.size()));
    }
    EXPECT_TRUE(Loaded("libSDL2-2.0.so.0"));
}

TEST(DesktopLibraries, TheBusLibraryTakesAndGivesBackAVariadicListOfArguments) {
    DBusMessage* message = dbus_message_new_signal("/org/curlshot/Test", "org.curlshot.Test", "Kicked");
    ASSERT_NE(message, nullptr);
    const char* name = "free kick";
    std::int32_t goals = 8;
    double rate = 0.8;
    ASSERT_TRUE(dbus_message_append_args(message, DBUS_TYPE_STRING, &name, DBUS_TYPE_INT32, &goals, DBUS_TYPE_DOUBLE, &rate,
                                         DBUS_TYPE_INVALID));
    const char* nameBack = nullptr;
    std::int32_t goalsBack = 0;
    double rateBack = 0.0;
    DBusError error;
    dbus_error_init(&error);
    EXPECT_TRUE(dbus_message_get_args(message, &error, DBUS_TYPE_STRING, &nameBack, DBUS_TYPE_INT32, &goalsBack, DBUS_TYPE_DOUBLE,
                                      &rateBack, DBUS_TYPE_INVALID));
    EXPECT_STREQ(nameBack, "free kick");
    EXPECT_EQ(goalsBack, 8);
    EXPECT_DOUBLE_EQ(rateBack, 0.8);
    dbus_message_unref(message);
    EXPECT_TRUE(Loaded("libdbus-1.so.3"));
}

}  // namespace
