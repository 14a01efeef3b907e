#include "app/batch_notice.h"

namespace corvane {

std::string batch_notice(int converted, int failed) {
  return "转换完成: " + std::to_string(converted) + " 个文件成功, " + std::to_string(failed) + " 个失败";
}

}  // namespace corvane
