/*
 * Turns a deep link into a tournament match and posts that match's result. OnDeepLink stores the
 * link's ids with the keys in m_ValidationData and starts CheckVersion; that starts LoadMatch
 * unless a newer version is published, and LoadMatch seeds the generator and presses TimeAttack.
 * Later SendRoundStatsToDUV adds score and duration to the same record and submits a copy through
 * RunValidator, whose callbacks lead to OnValidationSuccess or OnValidationFailure. Links can
 * arrive and scenes can change during the waits, so the version check and the match start test the
 * state again afterwards.
 */
#include "game/services/DUV_DeepLinkManager.h"

#include <cmath>
#include <exception>

#include "engine/services/AppLinkOpener.h"
#include "engine/services/Https.h"
#include "engine/services/UrlCoding.h"
#include "game/services/DUV_DeepLinkValue.h"
#include "game/ui/MenuController.h"
#include "game/util/Global.h"
#include "game/util/Names.h"

namespace game::DUV {

using namespace engine;

namespace {

constexpr const char* kObjectName = "DUV_DeepLinkManager";

// Both conditions count: scene 0 must be active and a MenuController must exist in it, because the
// caller goes on to switch the menu's panels.
bool InMenu() {
    return SceneManager::ActiveSceneIndex() == 0 && MenuController::instance.Get() != nullptr;
}

// Lets a version text with blanks or a line end around it still convert: "1.2\n" becomes "1.2". A
// text of blanks only becomes empty.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    // An empty search text matches at every position, so the loop below would never end; a key
    // that is not set arrives here as such a text.
    if (what.empty()) return;
    // The search resumes behind the inserted text, so a replacement that itself contains `what` is
    // not replaced again.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

// Can still return null, when an object of the manager's name exists but carries no manager;
// callers test the result.
DUV_DeepLinkManager* DUV_DeepLinkManager::Instance() {
    if (!instance.Get()) CreateInstance();
    return instance.Get();
}

void DeepLinkStarter::OnCreate() {
    if (DUV_DeepLinkManager* manager = DUV_DeepLinkManager::Instance()) manager->Initialize();
}

void DUV_DeepLinkManager::CreateInstance() {
    if (instance.Get()) return;
    // An object of this name that already exists is taken as it is. Only a newly created one is
    // given the two components.
    GameObject* object = GameObject::Find(kObjectName);
    if (!object) {
        object = &GameObject::Create(kObjectName);
        // The service's component first: the manager sets the service up when it is created.
        object->AddComponent<AttributionComponent>();
        object->AddComponent<DUV_DeepLinkManager>();
    }
    instance = object->GetComponent<DUV_DeepLinkManager>();
    if (!instance.Get()) Log::Error("DUV: the object '" + std::string(kObjectName) + "' carries no manager");
}

AttributionService* DUV_DeepLinkManager::Service() {
    AttributionComponent* component = GetComponent<AttributionComponent>();
    return component ? &component->Service() : nullptr;
}

void DUV_DeepLinkManager::OnCreate() {
    instance = this;
    const BuildSettings& settings = BuildSettings::Current();
    m_AttributionDevKey = settings.attributionDevKey;
    m_AttributionAppID = settings.attributionAppId;
    m_GameKey = settings.duvGameKey;
    m_CompanyKey = settings.duvCompanyKey;
    m_ValidationKey = settings.duvValidationKey;
    m_ServerURL = settings.duvServerUrl;

    if (AttributionService* service = Service()) {
        service->SetIsDebug(false);
        service->InitSDK(m_AttributionDevKey.Reveal(), m_AttributionAppID, this);
        // The callback keeps a handle and tests it on each call, so a link that arrives when the
        // manager is gone is ignored instead of reaching a dead object.
        Handle<DUV_DeepLinkManager> self(this);
        service->OnDeepLinkReceived([self](AttributionService& sender, const DeepLinkResult& args) {
            if (DUV_DeepLinkManager* manager = self.Get()) manager->OnDeepLink(sender, args);
        });
        // Started only after the callback is registered, so a link reported during the start
        // already has a receiver.
        service->StartSDK();
    } else {
        Log::Error("DUV: no attribution service beside the manager; deep links will not arrive");
    }
    // OnDeepLink itself loads scene 0 and then starts a routine on this object; without this the
    // object would go away with the scene being left.
    GameObject::DontDestroyOnLoad(GetGameObject());
}

void DUV_DeepLinkManager::Initialize() {
    if (m_InitFinished) return;
    m_InitFinished = true;
    StartRoutine(ops::OnInitialize);
}

Routine DUV_DeepLinkManager::OnInitialize() {
    // Gives a launch link time to arrive before the record is looked at.
    co_await WaitForSecondsRealtime{1.0f};
    // A link with a value of only "_" leaves a record without ids; every other record started
    // its own check already. A launch without a link makes no request at all.
    if (m_ValidationData && m_ValidationData->tournamentId.empty() && m_ValidationData->participationId.empty())
        StartRoutine(ops::CheckVersion);
}

void DUV_DeepLinkManager::OnDeepLink(AttributionService& sender, const DeepLinkResult& args) {
    // Whatever the link holds, the game goes back to the menu: the match it interrupts is over.
    if (SceneManager::ActiveSceneIndex() != 0) SceneManager::LoadScene(0);
    // Any status but Found ends the call here, after the menu load above has already been
    // requested.
    FAIL_IF(args.status != DeepLinkStatus::Found, Info,
            std::string("DUV: deep link status ") + DeepLinkStatusName(args.status));
    sender.LogMessage("OnDeepLink", args.isDeferred ? "This is a deferred deep link" : "This is a direct deep link");
    Log::Info("DUV: deep link value " + (args.hasValue ? Log::Quote(args.deepLinkValue) : std::string("(none)")));
    if (!args.hasValue) return;
    std::optional<DeepLinkIds> ids = SplitDeepLinkValue(args.deepLinkValue);
    // A value without "_" changes nothing further: an earlier record and its running routines stay
    // as they are.
    if (!ids) return;

    // Built afresh and then stored whole, so no score, duration or parameters of an earlier
    // tournament carry over into the new one.
    Validation record;
    record.companyPrivateKey = m_CompanyKey.Reveal();
    record.gamePrivateKey = m_GameKey.Reveal();
    record.validationKey = m_ValidationKey.Reveal();
    record.tournamentId = std::move(ids->tournamentId);
    record.participationId = std::move(ids->participationId);
    m_ValidationData = std::move(record);
    // Marks the earlier record as replaced. If a result was sent under number 1 and this link
    // makes number 2, the success for 1 no longer clears the record.
    ++m_Record;
    // The newest link is the one to play: an older check or start still under way is dropped.
    StopRoutine(ops::CheckVersion);
    StopRoutine(ops::LoadMatch);
    StartRoutine(ops::CheckVersion);
}

// Each early exit below ends the attempt without a retry and leaves m_ValidationData in place;
// only reaching the last line starts a match.
Routine DUV_DeepLinkManager::CheckVersion() {
    Log::Info("Lets Check Version");
    float appVersion = 0.0f;
    if (!Global::TryConvert(Trimmed(BuildSettings::Current().appVersion), appVersion)) {
        Log::Warning("DUV: the game's version " + Log::Quote(BuildSettings::Current().appVersion) +
                     " is not a decimal number; no tournament match starts");
        co_return;
    }
    Global::m_AppVersion = appVersion;
    if (Global::m_VersionLink.empty()) {
        Log::Warning("DUV: no version address is set (CURLSHOT_VERSION_LINK); no tournament match starts");
        co_return;
    }
    HttpRequest request;
    request.method = "GET";
    request.url = Global::m_VersionLink;
    request.connectTimeoutMs = m_ConnectTimeoutMs;
    request.totalTimeoutMs = m_RequestTimeoutMs;
    request.maxResponseBytes = m_MaxResponseBytes;
    std::shared_ptr<HttpOperation> answer = HttpClient::Current().Send(std::move(request));
    co_await WaitFor{answer};

    // A transport error has its own text; an answer that did arrive but with a failing status gets
    // one made from the status, so a single branch handles both.
    std::string error = answer->error;
    if (error.empty() && !answer->Succeeded()) error = "HTTP status " + std::to_string(answer->status);
    if (!error.empty()) {
        Log::Warning("DUV: the version check failed: " + error);
        co_return;
    }
    float serverVersion = 0.0f;
    if (!Global::TryConvert(Trimmed(answer->body), serverVersion)) {
        Log::Warning("DUV: the published version " + Log::Quote(answer->body) + " is not a decimal number");
        co_return;
    }
    Log::Info("Server Version is : " + ShortestText(serverVersion));
    // The answer may come after the player has started a match of their own.
    MenuController* menu = MenuController::instance.Get();
    if (!InMenu() || !menu) {
        Log::Warning("DUV: the version check finished outside the main menu; its tournament is dropped");
        co_return;
    }
    // Only a newer published version blocks the match: with the game at 1.2, a published 1.3 shows
    // the update panel, while 1.2 or 1.1 goes on.
    if (serverVersion > Global::m_AppVersion) {
        if (GameObject* loading = menu->m_LoadingMenu.Get()) loading->SetActive(false);
        if (GameObject* update = menu->m_ForceUpdate.Get()) update->SetActive(true);
        co_return;
    }
    Log::Info("All good Lets Check if its DUV");
    // Both ids are required. A link value of "12_" has a tournament but an empty participation id,
    // so it gets through the version check and starts no match.
    if (m_ValidationData && !m_ValidationData->tournamentId.empty() && !m_ValidationData->participationId.empty())
        StartRoutine(ops::LoadMatch);
}

Routine DUV_DeepLinkManager::LoadMatch() {
    Log::Info("LoadMatch");
    co_await WaitForSecondsRealtime{0.5f};
    Log::Info("InitState");
    // The record can vanish during the half second: an accepted result that was sent for it resets
    // it.
    if (!m_ValidationData) co_return;
    std::string why;
    const std::optional<std::int32_t> seed = DUV::ParseTournamentId(m_ValidationData->tournamentId, why);
    if (!seed) {
        Log::Warning("DUV: the tournament id " + Log::Quote(m_ValidationData->tournamentId) + " " + why +
                     "; no tournament match starts");
        co_return;
    }
    // The tournament's matches draw the same levels: its id seeds the shared generator, and the
    // match's level generator on its own, since the players' other draws (a camera move, a
    // crowd sound) differ with their shots.
    Random::InitState(*seed);
    Global::m_TournamentSeed = *seed;
    PlayDUVAMatch();
}

void DUV_DeepLinkManager::PlayDUVAMatch() {
    MenuController* menu = MenuController::instance.Get();
    FAIL_IF(!menu || SceneManager::ActiveSceneIndex() != 0, Warning,
            "SetDUVTournament - the main menu is not open; the tournament match is dropped");
    // Set before TimeAttack is pressed, so the match starts with the flag already in place;
    // GameLogic::EndDUVTournament clears it.
    Global::m_IsDUVTournament = true;
    Log::Info("SetDUVTournament - True");
    menu->TimeAttack();
}

std::string DUV_DeepLinkManager::ValidationAddress(const std::string& participationId) const {
    // Without the encoding an id holding a slash would add a path segment: "a/b" goes out as
    // "a%2Fb", followed by m_EndpointURL.
    return m_ServerURL + PercentEncode(participationId) + m_EndpointURL;
}

std::string DUV_DeepLinkManager::ReturnAddress(const Validation& v) const {
    // llround has no defined result for NaN or infinity, so those become 0. Halves round away from
    // zero: 250.5 gives 251.
    const long long score = std::isfinite(v.score) ? std::llround(v.score) : 0;
    return m_Schema + PercentEncode(v.tournamentId) + "_" + PercentEncode(v.participationId) + "_" +
           PercentEncode(v.companyPrivateKey) + "_" + PercentEncode(v.gamePrivateKey) + "_" + std::to_string(score);
}

std::string DUV_DeepLinkManager::Scrubbed(const std::string& text) const {
    std::string out = text;
    // The keys are replaced before quoting, because a quoted and capped text could hold an escaped
    // or cut-off key that no longer matches.
    for (const SecretText* key : {&m_CompanyKey, &m_GameKey, &m_ValidationKey, &m_AttributionDevKey})
        ReplaceAll(out, key->Reveal(), "[key]");
    return Log::Quote(out);
}

void DUV_DeepLinkManager::SendRoundStatsToDUV(float score, float duration) {
    if (!m_ValidationData) {
        Log::Warning("DUV: a result with no tournament behind it (score " + ShortestText(score) + ") is not sent");
        return;
    }
    // Written into the manager's own record before the server address is tested, so the values
    // remain there even if nothing is sent.
    m_ValidationData->score = score;
    m_ValidationData->duration = duration;
    // These entries come from the component's setting, by default one of score 120 and 60 seconds,
    // not from the match just played.
    m_ValidationData->parameters = m_ScoreParameters;
    Log::Info("DUV: sending the result of tournament " + Log::Quote(m_ValidationData->tournamentId) +
              ", participation " + Log::Quote(m_ValidationData->participationId) + ": score " + ShortestText(score) +
              ", duration " + ShortestText(duration));
    FAIL_IF(m_ServerURL.empty(), Warning,
            "DUV: no tournament server is set (CURLSHOT_DUV_SERVER_URL); the result is not sent");
    // What is sent is a copy: a deep link during the request replaces the manager's record.
    const Validation sent = *m_ValidationData;
    const std::uint64_t record = m_Record;
    Handle<DUV_DeepLinkManager> self(this);
    // The request runs as a routine, so this call returns without waiting for the answer and
    // EndDUVTournament can load the menu straight away.
    StartRoutine(RunValidator(
        ValidationAddress(sent.participationId), ToJson(sent), HTTP_METHOD::POST,
        [self, sent, record](const std::string& response) {
            if (DUV_DeepLinkManager* m = self.Get()) m->OnValidationSuccess(response, sent, record);
        },
        [self](const std::string& response) {
            if (DUV_DeepLinkManager* m = self.Get()) m->OnValidationFailure(response);
        }));
}

// The arguments are taken by value because a coroutine outlives the call that made it: references
// to the caller's temporary address and JSON would dangle once the routine is suspended on the
// request.
Routine DUV_DeepLinkManager::RunValidator(std::string url, std::string json, HTTP_METHOD httpMethod,
                                          Callback responseCallback, Callback failureCallback) {
    HttpRequest request;
    request.method = MethodName(httpMethod);
    request.url = std::move(url);
    request.body = std::move(json);
    request.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json; charset=UTF-8"}};
    request.connectTimeoutMs = m_ConnectTimeoutMs;
    request.totalTimeoutMs = m_RequestTimeoutMs;
    request.maxResponseBytes = m_MaxResponseBytes;
    std::shared_ptr<HttpOperation> answer = HttpClient::Current().Send(std::move(request));
    co_await WaitFor{answer};

    if (answer->Succeeded()) {
        // Either callback may be empty; calling an empty std::function would throw.
        if (!responseCallback) co_return;
        try {
            responseCallback(answer->body);
        } catch (const std::exception& e) {
            // An exception from the success callback is passed on as a failure with its message,
            // so it does not escape from the routine.
            if (failureCallback) failureCallback(e.what());
        }
        co_return;
    }
    if (!answer->error.empty())
        Log::Warning("DUV: the validation request failed: " + answer->error);
    else
        Log::Warning("DUV: the validation request was answered with status " + std::to_string(answer->status));
    // The failure callback receives the answer's body; the transport error or status goes only to
    // the log above.
    if (failureCallback) failureCallback(answer->body);
}

void DUV_DeepLinkManager::OnValidationSuccess(const std::string& response, const Validation& sent,
                                              std::uint64_t sentRecord) {
    (void)response;
    Log::Info("DUV: the result of tournament " + Log::Quote(sent.tournamentId) +
              " was accepted; handing back to the platform's app");
    AppLinkOpener::Current().Open(ReturnAddress(sent));
    // A link that came meanwhile made a new record: that tournament is still to be played.
    if (m_Record == sentRecord) m_ValidationData.reset();
}

// The record is kept after a failure, and nothing here sends it again.
void DUV_DeepLinkManager::OnValidationFailure(const std::string& response) {
    Log::Warning("DUV: the platform's answer: " + Scrubbed(response));
}

const OperationTable& DUV_DeepLinkManager::Operations() const {
    // Built once, on the first call. The routines listed here are the ones started and stopped by
    // name, which is how OnDeepLink can drop a running check; RunValidator takes arguments and is
    // started directly, so it has no entry.
    static const OperationTable table = OperationTable::For<DUV_DeepLinkManager>()
                                            .AddRoutine(ops::OnInitialize, &DUV_DeepLinkManager::OnInitialize)
                                            .AddRoutine(ops::CheckVersion, &DUV_DeepLinkManager::CheckVersion)
                                            .AddRoutine(ops::LoadMatch, &DUV_DeepLinkManager::LoadMatch)
                                            .Add("Initialize", &DUV_DeepLinkManager::Initialize);
    return table;
}

}  // namespace game::DUV
