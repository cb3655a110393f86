#pragma once
// The in-app review service: ask for a review flow, then launch it with the answer. Both steps
// finish later (routines wait on them) and report an error code. The desktop stand-in asks the
// player through a prompt the game installs (a small dialog); tests use the scripted manager.
#include <functional>
#include <memory>

#include "engine/core/Routine.h"

namespace engine {

enum class ReviewErrorCode {
    NoError,
    StoreNotFound,
    ServiceUnavailable,
    ErrorRequestingFlow,
    ErrorLaunchingFlow,
};
const char* ReviewErrorCodeName(ReviewErrorCode code);

// What a granted request hands to the launch.
struct ReviewInfo {};

class ReviewRequest : public AsyncOperation {
public:
    ReviewErrorCode error = ReviewErrorCode::NoError;
    std::shared_ptr<ReviewInfo> result;
};

class ReviewLaunch : public AsyncOperation {
public:
    ReviewErrorCode error = ReviewErrorCode::NoError;
    // Whether the flow ran to its end (not whether the player rated: the service never says).
    bool success = false;
};

class ReviewManager {
public:
    virtual ~ReviewManager() = default;
    virtual std::shared_ptr<ReviewRequest> RequestReviewFlow() = 0;
    virtual std::shared_ptr<ReviewLaunch> LaunchReviewFlow(const std::shared_ptr<ReviewInfo>& info) = 0;

    // A new manager: made by the factory the running engine was given
    // (Engine::ProvideFactory<ReviewManager>), else the desktop one.
    static std::shared_ptr<ReviewManager> Create();
};

// The desktop: the request is granted at once; the launch shows the prompt and completes when
// the player answers it. Without a prompt the launch fails with ServiceUnavailable.
class DesktopReviewManager : public ReviewManager {
public:
    // Shows the offer; calls `answered` once, on the main loop, when the player closes it.
    using Prompt = std::function<void(std::function<void()> answered)>;
    // For the running engine, whose menu draws it.
    static void SetPrompt(Prompt prompt);

    std::shared_ptr<ReviewRequest> RequestReviewFlow() override;
    std::shared_ptr<ReviewLaunch> LaunchReviewFlow(const std::shared_ptr<ReviewInfo>& info) override;
};

// Answers as told, at once or when Finish is called.
class ScriptedReviewManager : public ReviewManager {
public:
    ReviewErrorCode requestError = ReviewErrorCode::NoError;
    bool giveInfo = true;
    ReviewErrorCode launchError = ReviewErrorCode::NoError;
    bool launchSuccess = true;
    int requests = 0;
    int launches = 0;

    std::shared_ptr<ReviewRequest> RequestReviewFlow() override;
    std::shared_ptr<ReviewLaunch> LaunchReviewFlow(const std::shared_ptr<ReviewInfo>& info) override;
};

}  // namespace engine
