/*
 * Finds or makes pool entries by name; heap allocation keeps each returned pointer valid as the
 * pool grows.
 */
#include "engine/anim/FloatVariable.h"

#include <deque>
#include <memory>

namespace engine {

FloatVariable* FloatVariable::Shared(const std::string& variableName) {
    static std::deque<std::unique_ptr<FloatVariable>> pool;
    for (auto& v : pool)
        if (v->name == variableName)
            return v.get();
    pool.push_back(std::make_unique<FloatVariable>(variableName, 0.0f));
    return pool.back().get();
}

}  // namespace engine
