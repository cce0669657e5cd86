// What the module's node code expects of a CommonJS script, given to it in the
// ES module that toolbridge.mjs is.
import { createRequire } from "node:module";
import { dirname } from "node:path";
import { fileURLToPath } from "node:url";

const require = createRequire(import.meta.url);
const __dirname = dirname(fileURLToPath(import.meta.url));
