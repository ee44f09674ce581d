#pragma once
// One host session for the automation fuzzer: a viewer and its companion created by ProgID
// through the registry, each on a form of the headless screen, the host's variables (picture
// boxes, picture objects, hotspot collections, timers, odd objects) and the steps that a
// fuzz input chooses one after another: calls by dispatch id and by name with arguments of
// every variant type, message-loop passes, input, pictures, form moves, platform faults and
// teardown. The steps run inside the message loop's passes, so that they reach the control
// inside its frame loop's yield as a host's calls do.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "backend/headless/headless.h"
#include "com/core/dispatch.h"
#include "hosting/form.h"
#include "hosting/picture_box.h"

namespace orvo::fuzz {

// Registers the control library beside the executable in a registry of its own, and writes
// the small picture files that the loaders' file arguments name. Once per process.
void PrepareProcess();

class HostSession {
public:
    explicit HostSession(FuzzedDataProvider& input);
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Plays the input's steps, stops every run, then checks that a run started with a good
    // picture still draws. Aborts (a finding) when the control stops answering.
    void Run();

private:
    enum class Phase { Steps, WindDown, FinalRun, Done };

    void CreateViewer();
    void CreateCompanion();
    void CloseViewer();
    void CloseCompanion();

    void PostStep();
    void OnPass();  // the posted task of every pass
    void StartFinalRun();
    void Step();  // one step chosen by the input
    void CallViewer(bool byName);
    void CallCompanion();
    void MakePicture();
    void MakeHostObject();
    void InjectInput();
    void MoveForm();
    void ToggleFault();
    void Teardown();
    void Keep(com::Variant object);
    void CheckAnswers(const char* after);

    com::Variant Argument();
    com::Variant& PoolSlot();
    double PauseInterval();
    float Twips(int low, int high);

    FuzzedDataProvider& in_;
    backend::Headless* headless_ = nullptr;
    HWND hostWindow_ = 0;
    std::unique_ptr<hosting::Form> viewerForm_, companionForm_;
    com::Variant viewer_, companion_;
    com::ComPtr<hosting::PictureBox> picMain_;
    std::vector<com::MemberInfo> members_;  // the viewer's, from its type information
    std::deque<com::Variant> pool_;     // the host's variables; by-reference arguments point here
    std::deque<com::Variant> scratch_;  // plain values passed by reference
    Phase phase_ = Phase::Steps;
    int steps_ = 0;
    int idlePasses_ = 0;
    int teardowns_ = 0;
    bool taskQueued_ = false;
    std::uint64_t presentsBeforeFinal_ = 0;
    double finalDeadline_ = 0;
    std::shared_ptr<bool> alive_;
};

}  // namespace orvo::fuzz
