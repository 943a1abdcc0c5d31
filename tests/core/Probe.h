/*
 * Each callback is logged as id and name, then handed to the hook the test has set, if there is
 * one. The log entry comes first, so whatever a hook causes appears after it in the trace.
 */
#pragma once
// A component that writes every lifecycle callback it receives into a shared trace.
#include "engine/core/Component.h"

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

using Trace = std::vector<std::string>;

struct Probe : engine::Component {
    // Not owned: it must outlive the probe, whose last entry is written in OnDestroy.
    Trace* trace;
    std::string id;
    // Silences only the Update and LateUpdate entries; onUpdate is still called.
    bool logUpdates = true;
    std::function<void(Probe&)> onAwake, onStart, onUpdate, onDisable, onDestroy;

    Probe(Trace* t, std::string i) : trace(t), id(std::move(i)) {}
    void Awake() override {
        Log("Awake");
        if (onAwake)
            onAwake(*this);
    }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override {
        Log("Start");
        if (onStart)
            onStart(*this);
    }
    void Update() override {
        if (logUpdates)
            Log("Update");
        if (onUpdate)
            onUpdate(*this);
    }
    void LateUpdate() override {
        if (logUpdates)
            Log("LateUpdate");
    }
    void OnDisable() override {
        Log("OnDisable");
        if (onDisable)
            onDisable(*this);
    }
    void OnDestroy() override {
        Log("OnDestroy");
        if (onDestroy)
            onDestroy(*this);
    }
    // With id "a1", what "Awake" becomes "a1.Awake".
    void Log(const char* what) { trace->push_back(id + "." + what); }
};

}  // namespace testing_support
