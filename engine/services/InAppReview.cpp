/*
 * Grants review requests and launches the review dialog, with a scripted manager that answers as
 * its fields say. A caller takes the ReviewInfo from RequestReviewFlow and passes it to
 * LaunchReviewFlow; the desktop manager then calls the prompt stored with the current engine, and
 * the launch stays unfinished until that prompt calls back. The scripted manager completes both
 * steps before returning.
 */
#include "engine/services/InAppReview.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {
// The game's review dialog, installed with the scenes of one engine.
struct ReviewPrompt {
    DesktopReviewManager::Prompt show;
};
DesktopReviewManager::Prompt& CurrentPrompt() {
    // The reference lets SetPrompt write where LaunchReviewFlow reads; both must run with the same
    // engine current.
    return Engine::Current().ProvidedOr<ReviewPrompt, ReviewPrompt>().show;
}
}  // namespace

const char* ReviewErrorCodeName(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::NoError: return "NoError";
        case ReviewErrorCode::StoreNotFound: return "StoreNotFound";
        case ReviewErrorCode::ServiceUnavailable: return "ServiceUnavailable";
        case ReviewErrorCode::ErrorRequestingFlow: return "ErrorRequestingFlow";
        case ReviewErrorCode::ErrorLaunchingFlow: return "ErrorLaunchingFlow";
    }
    return "Unknown";
}

std::shared_ptr<ReviewManager> ReviewManager::Create() {
    if (const Engine* engine = Engine::CurrentOrNull())
        if (std::shared_ptr<ReviewManager> provided = engine->MakeProvided<ReviewManager>()) return provided;
    return std::make_shared<DesktopReviewManager>();
}

void DesktopReviewManager::SetPrompt(Prompt prompt) {
    CurrentPrompt() = std::move(prompt);
}

std::shared_ptr<ReviewRequest> DesktopReviewManager::RequestReviewFlow() {
    auto request = std::make_shared<ReviewRequest>();
    request->result = std::make_shared<ReviewInfo>();
    request->Complete();
    return request;
}

std::shared_ptr<ReviewLaunch> DesktopReviewManager::LaunchReviewFlow(const std::shared_ptr<ReviewInfo>& info) {
    auto launch = std::make_shared<ReviewLaunch>();
    // A missing info is reported first, so it gives ErrorLaunchingFlow even with no prompt
    // installed.
    if (!info) {
        launch->error = ReviewErrorCode::ErrorLaunchingFlow;
        launch->Complete();
    } else if (!CurrentPrompt()) {
        launch->error = ReviewErrorCode::ServiceUnavailable;
        launch->Complete();
    } else {
        // The prompt's callback does not keep the launch alive: if the caller has dropped it by
        // the time the player answers, nothing happens.
        std::weak_ptr<ReviewLaunch> weak = launch;
        CurrentPrompt()([weak] {
            if (auto l = weak.lock()) {
                l->success = true;
                l->Complete();
            }
        });
    }
    return launch;
}

std::shared_ptr<ReviewRequest> ScriptedReviewManager::RequestReviewFlow() {
    ++requests;
    auto request = std::make_shared<ReviewRequest>();
    request->error = requestError;
    // giveInfo false with NoError plays a request that was granted without an info to launch with.
    if (requestError == ReviewErrorCode::NoError && giveInfo) request->result = std::make_shared<ReviewInfo>();
    request->Complete();
    return request;
}

std::shared_ptr<ReviewLaunch> ScriptedReviewManager::LaunchReviewFlow(const std::shared_ptr<ReviewInfo>&) {
    ++launches;
    auto launch = std::make_shared<ReviewLaunch>();
    launch->error = launchError;
    launch->success = launchError == ReviewErrorCode::NoError && launchSuccess;
    launch->Complete();
    return launch;
}

}  // namespace engine
