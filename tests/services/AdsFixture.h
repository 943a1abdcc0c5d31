#pragma once
// A scene with the ad adapter and the façade on one kept-alive object, over the scripted
// backend. The SDK has not reported ready yet: call Ready() for that.
#include "common/SceneFixture.h"
#include "common/ScriptedAds.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/services/AdManager.h"
#include "game/services/NuvraAdsManager.h"

namespace testing_support {

class AdsFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        ads = &ScriptedAds::Install();
    }
    void TearDown() override {
        engine::log::SetCapture(nullptr);
        SceneFixture::TearDown();  // the adapter lets go of the backend first
        engine::ads::InstallSdk(nullptr);
    }
    /// Loads a scene holding the ad object (plus whatever `extra` adds) and starts it.
    void LoadAdsScene(std::function<void(engine::Scene&)> extra = {}) {
        LoadScene([extra](engine::Scene& s) {
            auto& obj = s.CreateObject("Ads");
            obj.AddComponent<game::NuvraAdsManager>();
            obj.AddComponent<game::AdManager>();
            if (extra)
                extra(s);
        });
        Frames(1);
    }
    /// SDK ready, and a rewarded ad loaded.
    void Ready() {
        ads->FinishInit(true);
        ads->rewarded.FinishLoad();
        ads->interstitial.FinishLoad();
    }

    ScriptedAds* ads = nullptr;
};

}  // namespace testing_support
