// The JavaScript UnixFS importer's CID of a file, as "ipfs add" with Kubo's defaults makes it
// (256 KiB chunks, balanced, 174 links; CIDv0 with dag-pb leaves, or CIDv1 with raw leaves),
// for scripts/bench_cid.sh. The file is streamed and blocks are not kept, so the figure is the
// importer's own cost. Usage: node cid_importer.mjs FILE [0|1]  (run beside node_modules)
import { createReadStream } from 'node:fs'
import { importer } from 'ipfs-unixfs-importer'
import { fixedSize } from 'ipfs-unixfs-importer/chunker'
import { balanced } from 'ipfs-unixfs-importer/layout'

const [file, versionText = '0'] = process.argv.slice(2)
const version = Number(versionText)
const discard = { put: async (cid) => cid, has: async () => false }
const options = {
  cidVersion: version,
  rawLeaves: version === 1,
  leafType: 'file',
  reduceSingleLeafToSelf: true,
  chunker: fixedSize({ chunkSize: 262144 }),
  layout: balanced({ maxChildrenPerNode: 174 })
}
let last
for await (const entry of importer([{ content: createReadStream(file) }], discard, options)) last = entry
console.log(last.cid.toString())
